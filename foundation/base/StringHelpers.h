// Small text services used everywhere: guarded buffer access, arrays of texts, byte searches and
// replacements in raw buffers, integer lists and fields, character filters, web-text encoding and
// decoding, and the number and time texts of the user interface. Texts are single-byte.
#pragma once

#include "platform/core/String.h"

// ---- guarded text access ----
int SafeGetLength(const CString& text);
// The writable buffer for n characters and a terminator; zero 1 clears all n + 1 bytes,
// otherwise only the byte at n.
char* SafeGetBuffer(CString& text, int n, int zero);
// −1 takes the length up to the first zero byte. 1, or 0 when an exception was caught.
int SafeReleaseBuffer(CString& text, int newLength = -1);
// The text becomes exactly the n given bytes.
int SetStringBytes(CString& text, const void* bytes, int n);

// ---- arrays of texts ----
// n empty texts into an empty slot; FALSE (slot cleared) when the slot is taken or allocation fails.
BOOL NewStringArray(CString** slot, int n);
// Destroys the texts and clears the slot; an empty slot is left alone. Always 1.
int DeleteStringArray(CString** slot);

// ---- memory ----
int IsMemoryEqual(const void* a, const void* b, int n);
void FillDwords(void* p, int n, DWORD value);

// ---- byte search and replacement ----
// Offset of the last occurrence of the pattern that starts at or before start (a negative start,
// or one past the last possible offset, means from the end), or −1.
int ReverseFindBytes(const void* pattern, int patternLength, const void* buffer, int bufferLength, int start);
int ReverseFindText(const CString& pattern, const CString& text, int start);
int ReverseFindTextInBuffer(const CString& pattern, const void* buffer, int bufferLength, int start);
// Replaces every non-overlapping occurrence, from the front, in the caller's buffer (which is
// reallocated through the guarded array helpers when the length changes). Answers the number of
// replacements; 0, with the buffer untouched, when there is nothing to do or no new block.
int ReplaceBytes(BYTE** buffer, int* byteCount, const void* find, int findLength, const void* replacement,
                 int replacementLength);
int ReplaceTextInBuffer(BYTE** buffer, int* byteCount, const CString& find, const CString& replacement);

// ---- lists and fields ----
int ParseIntList(const CString& text, int* values, int capacity);
CString FormatIntList(const int* values, int n);
CString GetDelimitedField(const CString& text, int index, const CString& delimiter);

// ---- character filters (in place) ----
void RemoveLetters(CString& text);
void RemoveNumericChars(CString& text);
void KeepNumericChars(CString& text);
int IsNumberChar(char ch, int dotResult, int minusResult);

// ---- web texts ----
// Query-string encoding in place; answers the replacements of the last step performed.
int UrlEncodeText(CString& text, int lineBreaks);
// Decodes percent escapes and HTML character references in place; answers the replacements of
// the last step.
int UnescapeWebText(CString& text);

// ---- number and time texts ----
CString FormatWithThousands(int value);
CString FormatInt64WithThousands(LONGLONG value);
CString Int64ToText(const LONGLONG* value);
// Style 0 "true", 2 "True", any other "TRUE".
CString BoolToText(BOOL value, int style);
CString FormatHourMinute(LONGLONG seconds);
// Hours and minutes of a span, "%i:0%i" below ten minutes; the hours are not wrapped at 24.
CString FormatTimeSpanHM(LONGLONG seconds);
CString FormatDuration(LONGLONG seconds);
// The current local time as "3/5/24 2:07 PM".
CString GetNowText();
// A template of count "%s" slots separated by blanks; a width above 0 right-aligns each slot.
CString MakeFormatSlots(int count, int width);
BOOL IsOneOrTwo(int value);

// ---- addresses ----
// "a.b.c.d" as the number (a << 24) | (b << 16) | (c << 8) | d; 0xFFFFFFFF (no address) for a
// text that is not four dot-separated numbers from 0 to 255.
DWORD DottedIPv4ToNumber(const CString& text);
