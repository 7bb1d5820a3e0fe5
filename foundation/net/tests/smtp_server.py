"""A local SMTP server for the mail tests, on aiosmtpd.

Prints its port first, saves the original content of each message it accepts as msg-<n>.eml in
the output folder, and exits when its stdin closes or after 120 seconds.

  smtp_server.py OUTDIR [--tls CERT KEY] [--user NAME PASSWORD]
"""
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

LIFETIME = 120


class Saver:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        with open(os.path.join(self.folder, "msg-%d.eml" % self.count), "wb") as out:
            out.write(envelope.original_content)
        return "250 Message accepted"


def main():
    args = sys.argv[1:]
    folder = args.pop(0)
    tls_context = None
    users = {}
    while args:
        option = args.pop(0)
        if option == "--tls":
            tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            tls_context.load_cert_chain(args.pop(0), args.pop(0))
        elif option == "--user":
            name = args.pop(0).encode()
            users[name] = args.pop(0).encode()

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and users.get(auth_data.login) == auth_data.password
        # Not handled: the server itself then answers a refusal with 535.
        return AuthResult(success=ok, handled=False)

    handler = Saver(folder)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(
            lambda: SMTP(handler, hostname="smtp.test", tls_context=tls_context, auth_require_tls=True,
                         authenticator=authenticator if users else None),
            "127.0.0.1", 0))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.add_reader(sys.stdin, lambda: loop.stop() if not sys.stdin.buffer.read1(4096) else None)
    loop.call_later(LIFETIME, loop.stop)
    loop.run_forever()


if __name__ == "__main__":
    main()
