/* Vantrel.dll: a one-shot inventory of the machine, as indented JSON text. */
#ifndef VANTREL_H
#define VANTREL_H

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Gathers the inventory and returns it as NUL-terminated UTF-16 text.
 * Never null; always the same pointer, whose text the next call overwrites.
 * Calls must not overlap: call from one thread at a time and copy the text
 * before the next call. A call lasts at least one second. */
#ifdef VANTREL_BUILDING_DLL
__declspec(dllexport)
#else
__declspec(dllimport)
#endif
const wchar_t* detect_query(void);

/* The type of detect_query for hosts that use LoadLibrary/GetProcAddress. */
typedef const wchar_t* (*vantrel_detect_query_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
