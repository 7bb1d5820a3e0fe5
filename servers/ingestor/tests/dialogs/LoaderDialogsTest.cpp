#include "servers/ingestor/LoaderDialogs.h"

#include <gtest/gtest.h>

TEST(Placeholder, Builds) {}
