/* A program for the installation's tests: it appends "started <version>" to the file
   PP_PROGRAM_LOG names and then runs until a signal ends it. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#ifndef PROGRAM_VERSION
#define PROGRAM_VERSION "1"
#endif

int main(void)
{
    const char* log = getenv("PP_PROGRAM_LOG");
    FILE* f = log ? fopen(log, "a") : NULL;
    if (f) {
        fprintf(f, "started %s\n", PROGRAM_VERSION);
        fclose(f);
    }
    for (;;)
        pause();
}
