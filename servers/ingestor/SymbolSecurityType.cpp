/*
 * Answers 0 for every symbol, without looking at it.
 */
#include "servers/ingestor/SymbolSecurityType.h"

int SymbolSecurityType(const CString&)
{
    return 0;
}
