// Text widths measured with a DC's selected font, in the forms the path and news helpers take.
#pragma once

#include "foundation/files/PathHelpers.h"
#include "foundation/market/NewsArticle.h"
#include "platform/gui/DC.h"

// The DC must outlive the function.
TextWidthFunction MakeTextWidthFunction(CDC* dc);
CNewsArticle::TextWidthFunc MakeNewsTextWidthFunc(CDC* dc);
