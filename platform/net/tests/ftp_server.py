"""A throw-away FTP server for tests: serves one folder on 127.0.0.1 with a port of the system's
choosing, prints the port first, and ends by itself after 120 seconds."""
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, user, password = sys.argv[1], sys.argv[2], sys.argv[3]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.permit_foreign_addresses = False
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    threading.Timer(120, server.close_all).start()
    server.serve_forever(timeout=1, blocking=True, handle_exit=True)


if __name__ == "__main__":
    main()
