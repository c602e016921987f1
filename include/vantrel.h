/* Vantrel.dll: a one-shot inventory of the machine, as indented JSON text. */
#ifndef VANTREL_H
#define VANTREL_H

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Gathers the inventory and returns it as NUL-terminated UTF-16 text.
 * Never null; always the same pointer, whose text the next call overwrites:
 * copy the text before the next call. A call lasts at least one second.
 * Call from one thread at a time. A call that begins while another is
 * running waits until that one has returned, so calls never overlap inside
 * the library; but the waiting call overwrites the text as soon as the call
 * before it has returned. A host that calls from several threads copies the
 * text at once, and to be sure of its copy holds a lock of its own around the
 * call and the copy.
 * FreeLibrary gives back what the library keeps between calls (unload it
 * only when no call is running); the next load gathers the facts anew. */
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
