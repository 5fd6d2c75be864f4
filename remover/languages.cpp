// The uninstaller's five built-in languages. Texts are code page 1252 and are
// shown exactly as they stand, spelling included.
#include "remover/remover_app.h"
#include "resources/resource_ids.h"

const RemoverLanguage kRemoverLanguages[kRemoverLanguageCount] = {
    // English
    {{
        "English",
        "Uninstall Zemtar",
        "C&ancel",
        "&Uninstal",
        "What do you wish to uninstall?",
        "&Client/Messenger",
        "&Servers",
        "IMPORTANT: Please make sure no Zemtar applications are running before attempting to uninstall",
        "I could not open the Windows Registry for writing:\nYou are probably logged on as a user without the privileges required\nto install/uninstall applications.\nPlease log on as another user and try again",
        "Zemtar has been uninstalled,\nempty installation folders may now be removed.\n\nThank you for testing Zemtar.",
    }},
    // Spanish
    {{
        "Espa\xF1ol",
        "Desinstalar Zemtar",
        "C&ancelar",
        "&Desinstalar",
        "\xBFQu\xE9 desea desinstalar?",
        "&Cliente/Mensajero",
        "&Servidores",
        "IMPORTANTE: Favor aseg\xFArese que ninguna aplicaci\xF3n de Zemtar se halla ejecutando antes de iniciar la desinstalaci\xF3n",
        "No pude abrir el Registro de Windows para modificarlo:\nProbablemente est\xE1 ejecutando este programa conectado con un usuario\nsin los permisos necesarios para instalar/desinstalar aplicaciones.\nPor favor, con\xE9" "ctese con otro usuario y reintente.",
        "Zemtar ha sido desinstalado,\nlas carpetas vac\xED" "as de Zemtar pueden ahora ser eliminadas.\n\nGracias por probar Zemtar.",
    }},
    // Portuguese
    {{
        "Portugues",
        "Desinstalar Zemtar",
        "Cancelar",
        "Desinstalar",
        "O que voc\xEA deseja desinstalar?",
        "&Cliente/Mensageiro",
        "&Servidores",
        "IMPORTANTE: Por favor, assegure-se de que nenhuma aplica\xE7\xE3o de Zemtar est\xE1 sendo executada antes de iniciar a desinstala\xE7\xE3o",
        "N\xE3o foi poss\xEDvel abrir o Registro do Windows para modific\xE1-lo:Provavelmente voc\xEA est\xE1 executando este programa conectado com um usu\xE1riosem as permiss\xF5" "es necess\xE1rias para instalar/desinstalar aplica\xE7\xF5" "es.Por favor, conecte-se com outro usu\xE1rio e tente outra vez.",
        "Zemtar foi desinstalado,\nas pastas vazias de Zemtar podem agora ser eliminadas.\n\nObrigado por experimentar Zemtar.",
    }},
    // German
    {{
        "Deutsch",
        "Zemtar deinstallieren",
        "&Abbrechen",
        "&Deinstallieren",
        "Was m\xF6" "chten Sie deinstallieren?",
        "&Client/Messenger",
        "&Servers",
        "WICHTIG: Bitte schliessen Sie alle Zemtar Anwendungen bevor siedie Deinstallation fortsetzen!",
        "Probleme beim Schreiben ins Windows Registry. Sie sindwahrscheinlich nicht mit den Rechten dazu ausgestattet worden.\nBitte meldenn Sie sich unter einem anderen Anwender neu an undversuchen Sie es erneut.",
        "Zemtar wurde deinstalliert;\nleere Installationsverzeichnissek\xF6nnen jetzt entfernt werden.\n\nVielen Dank f\xFCrs Testen vonZemtar.",
    }},
    // Listed as French; carries English and mixed texts
    {{
        "Fran\xE7" "ais",
        "Remover Zemtar",
        "Cancelar",
        "Uninstall",
        "What do you wish to uninstall?",
        "Messenger/Client",
        "Server",
        "IMPORTANT: Please make sure no Zemtar applications are running before attempting to uninstall",
        "I could not open the Windows Registry for writing:\nYou are probably logged on as a user without the privileges required\nto install/uninstall applications.\nPlease log on as another user and try again",
        "Zemtar has been uninstalled,\nempty installation folders may now be removed.\n\nThank you for testing Zemtar.",
    }},
};

const int kLanguageControls[6] = {IDCANCEL, IDOK, IDC_REM_GROUP, IDC_REM_CLIENT, IDC_REM_SERVERS,
                                  IDC_REM_WARNING};
const int kBusyButtons[2] = {IDCANCEL, IDOK};
