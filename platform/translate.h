// The window's texts in the user's language, through gettext: the program's
// own texts are the message ids, so where no catalogue applies (a Chinese
// desktop, a language nobody has translated yet) the program reads exactly as
// it is written. The language comes from LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG as usual.
//
// The framework translates the texts it shows for the program: dialog
// templates (buttons, labels), menus, message boxes, the file dialog's
// buttons and filter names. Texts the program builds at run time go through
// AfxTranslate where they are built.
//
// Threads: any (gettext is thread-safe); AfxSetTextDomain before the window
// starts.
#pragma once

// The catalogue's name (share/locale/LANG/LC_MESSAGES/<domain>.mo), looked
// for in the program's catalogue folders (AfxProgramLocaleFolders) in order.
void AfxSetTextDomain(const char* domain);
// The folder the catalogues were found in ("" none).
const char* AfxTextDomainFolder();

// `msgid` in the user's language, or msgid itself. Never null for a non-null
// msgid; the result lives for the process.
const char* AfxTranslate(const char* msgid);
