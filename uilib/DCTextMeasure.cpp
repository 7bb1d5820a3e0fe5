#include "uilib/DCTextMeasure.h"

TextWidthFunction MakeTextWidthFunction(CDC* dc)
{
    return [dc](const char* text, int length) { return dc ? dc->GetTextExtent(text, length).cx : 0; };
}

CNewsArticle::TextWidthFunc MakeNewsTextWidthFunc(CDC* dc)
{
    return [dc](const CString& text) { return dc ? dc->GetTextExtent(text).cx : 0; };
}
