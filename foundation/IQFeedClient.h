// The IQFeed client object that a program running the client hands to the loader and to the
// retrieval server by raw pointer; it lives in the shared client library.
#pragma once

#include "iqfeed/IQFeedData.h"
