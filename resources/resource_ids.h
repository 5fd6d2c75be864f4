// Resource and control identifiers of both programs. Shared by the resource
// scripts and the C++ sources.
#ifndef ZEMTAR_RESOURCES_RESOURCE_IDS_H_
#define ZEMTAR_RESOURCES_RESOURCE_IDS_H_

#define IDI_APP 1

// zmtsetup dialogs
#define IDD_WIZARD 1
#define IDD_PROGRESS 2  // wait dialog at start-up, progress dialog when installing
#define IDD_ADVANCED 3

// Dialog 2 (wait / progress)
#define IDC_PROGRESS_ICON 101
#define IDC_PROGRESS_HEADLINE 102
#define IDC_PROGRESS_STEP 103

// Dialog 1 (wizard)
#define IDC_WIZ_BANNER 101
#define IDC_WIZ_LANGUAGES 102
#define IDC_WIZ_HELP_FRAME 103
#define IDC_WIZ_HELP 104
#define IDC_WIZ_GROUP 105
#define IDC_WIZ_INSTALL_DIR 106
#define IDC_WIZ_BROWSE_DIR 107
#define IDC_WIZ_ADVANCED 108
#define IDC_WIZ_INTRANET 110
#define IDC_WIZ_CONFIG_FILE 111
#define IDC_WIZ_BROWSE_CONFIG 112
#define IDC_WIZ_AUTOSTART 113
#define IDC_WIZ_DESKTOP 114

// Dialog 3 (advanced options)
#define IDC_ADV_DATA_LABEL 101
#define IDC_ADV_DATA_DIR 102
#define IDC_ADV_FOLDER_FRAME 103
#define IDC_ADV_TEMP_LABEL 104
#define IDC_ADV_TEMP_DIR 105
#define IDC_ADV_NO_EXTRANET 106
#define IDC_ADV_NO_INI_SELECT 107
#define IDC_ADV_GL_AUTOSTART 108
#define IDC_ADV_SKIP_SHARED 109
#define IDC_ADV_SKIP_HELP 110
#define IDC_ADV_BROWSE_DATA 111
#define IDC_ADV_BROWSE_TEMP 112
#define IDC_ADV_RESET 113
#define IDC_ADV_OPTIONS_FRAME 120

// zmtremov dialog 1
#define IDD_REMOVER 1
#define IDC_REM_GROUP 101
#define IDC_REM_CLIENT 102
#define IDC_REM_SERVERS 103
#define IDC_REM_LANGUAGES 104
#define IDC_REM_WARNING 105

#endif  // ZEMTAR_RESOURCES_RESOURCE_IDS_H_
