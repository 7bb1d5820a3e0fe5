// IBaseNN: the general network object. Its methods arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

// Its identifier comes with the server's type library.
struct IBaseNN : IDispatch {};
