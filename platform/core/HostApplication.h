// The application object of the program, kept where every module of the process can find it:
// a server's code hands what it cannot handle itself to the program that hosts it.
#pragma once

// The program's module registers its application object when it constructs it; null clears it.
void QxSetHostApplication(void* app);
void* QxGetHostApplication();
