// The debug tracer: while it is on, its file holds the local date and time of the latest start in
// debug mode. Each deliverable that links this library has its own tracer state; all of them use
// the same setting and the same file, "QX ZEVA Tracer Output.log" in the user's state folder.
#pragma once

#include "platform/core/String.h"

#define DEBUG_TRACER_FILE_NAME "QX ZEVA Tracer Output.log"

// Starts the default tracer when the profile's "Settings"/"DebugModeTracer" is not 0, unless a
// tracer is active already.
void InitDebugTracer();
void StartDefaultTracer();
// Keeps the path; a non-empty one makes the tracer active and, when nothing is at the path yet,
// writes the stamp into a new file.
void StartTracer(const CString& path);
// Replaces the file's content by the stamp while a path is set.
void WriteTracerStamp();

// "12/5/26 9:05 AM" and two line breaks, for the clock's present time.
CString GetTracerStampText();
// The default tracer file's path.
CString GetDefaultTracerPath();
CString GetTracerPath();
bool IsTracerActive();
// Appends a line (and a line break) to the tracer's file while the tracer is active.
void AppendTracerLine(const CString& text);
// Back to the state at start-up (off, no path); for tests.
void ResetDebugTracer();
