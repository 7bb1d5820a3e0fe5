/* A server module for the installation's tests: registering appends "register <version>" to the
   file PP_REGISTRATION_LOG names, unregistering "unregister <version>". */
#include <stdio.h>
#include <stdlib.h>

#ifndef TOY_VERSION
#define TOY_VERSION "1"
#endif

#define TOY_EXPORT __attribute__((visibility("default")))

static int RecordRegistration(const char* what)
{
    const char* log = getenv("PP_REGISTRATION_LOG");
    FILE* f = log ? fopen(log, "a") : NULL;
    if (!f) return (int)0x80004005u;
    fprintf(f, "%s %s\n", what, TOY_VERSION);
    fclose(f);
    return 0;
}

TOY_EXPORT int DllRegisterServer(void);
TOY_EXPORT int DllUnregisterServer(void);

int DllRegisterServer(void)
{
    return RecordRegistration("register");
}

int DllUnregisterServer(void)
{
    return RecordRegistration("unregister");
}
