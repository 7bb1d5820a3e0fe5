// The keyless transform some stored texts pass through. It hides a text from a casual look at
// the store and nothing more: it is no protection, and secrets are never kept in this form.
#pragma once

#include "platform/core/String.h"

// Every byte shifted up one bit (the top bit is lost), so the result holds only even bytes.
CString ScrambleString(const CString& text);
// Every byte shifted down one bit.
CString UnscrambleString(const CString& text);
