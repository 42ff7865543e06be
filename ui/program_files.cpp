/*
 * Fills in the platform layer's record of the program's name, folders and override variables from
 * build-time settings.
 */
#include "program_files.h"

#include "platform/program_files.h"

#ifndef WAYLOOM_INSTALLED_DATA_DIR
// Used only when the build defines no folder; a definition on the compiler's command line wins.
#define WAYLOOM_INSTALLED_DATA_DIR "/usr/local/share/wayloom"
#endif
#ifndef WAYLOOM_LOCALE_DIR
#define WAYLOOM_LOCALE_DIR "/usr/local/share/locale"
#endif

std::string InstalledDataFolder()
{
    return WAYLOOM_INSTALLED_DATA_DIR;
}

void UseWayloomFiles()
{
    ProgramFiles files;
    files.name = "wayloom";
    files.installed_data = InstalledDataFolder();
    files.installed_locale = WAYLOOM_LOCALE_DIR;
    files.resource_variable = "WAYLOOM_RESOURCE_DIR";
    files.locale_variable = "WAYLOOM_LOCALEDIR";
    AfxSetProgramFiles(files);
}
