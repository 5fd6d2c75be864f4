; The Zemtar client installed by an NSIS 3 installer, for comparison with
; zmtsetup: the same payload members, the same folder layout below the
; installation folder, the same registry values and shortcuts, and the
; client started the same way at the end.
;
; Built by bench/run.sh:
;   makensis -INPUTCHARSET CP1252 -DGENERATED=<dir> -DZLIB_DLL=<zlibc.dll>
;            -DOUTFILE=<exe> [-DTARGET=amd64-unicode|x86-unicode|x86-ansi]
;            [-DCOMPRESSOR=zlib|lzma|bzip2] [-DSOLID] bench/nsis/zemtar.nsi
; <dir> is the output of bench/tools/make_big_payload.py: payload/ (the
; members), files.nsh (one File line per installed file, in the order
; zmtsetup writes them) and values.nsh (the [Setup] and [Referrer] values).
;
; What zmtsetup does and this script does not: the wizard's language list and
; Intranet page, the advanced options, the questions about the folder, the
; referrer values written already when the wizard opens, and reading the
; file lists from setup.ini at run time (here they are fixed when the
; installer is built). The client's settings are those of zmtsetup's defaults:
; English, not Intranet, "Start with Windows" and the desktop shortcut ticked.

Unicode true
!ifndef TARGET
  !define TARGET amd64-unicode
!endif
Target ${TARGET}
!ifndef COMPRESSOR
  !define COMPRESSOR zlib
!endif
!ifdef SOLID
  SetCompressor /SOLID /FINAL ${COMPRESSOR}
!else
  SetCompressor /FINAL ${COMPRESSOR}
!endif

!include "LogicLib.nsh"
!define PAYLOAD_DIR "${GENERATED}/payload"
!include /CHARSET=CP1252 "${GENERATED}/values.nsh"

!define CLIENT_KEY "SOFTWARE\ZEMTAR\Client\CurrentVersion"
!define WINDOWS_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion"

Name "${APP}"
Caption "${APP}"
OutFile "${OUTFILE}"
!if "${TARGET}" == "amd64-unicode"
  InstallDir "$PROGRAMFILES64\${APP}"
  !define HKLM_HANDLE 0xFFFFFFFF80000002  ; HKEY_LOCAL_MACHINE, sign-extended
!else
  InstallDir "$PROGRAMFILES\${APP}"
  !define HKLM_HANDLE 0x80000002
!endif
RequestExecutionLevel admin
ShowInstDetails nevershow
AutoCloseWindow true

Page directory
Page instfiles

Section "Client"
  SetOverwrite on
  SetShellVarContext current

  ; Folders: installation, data (installation folder + "\data") and temp
  ; (temporary folder + "\zemtar"), as zmtsetup proposes them.
  CreateDirectory "$INSTDIR"
  CreateDirectory "$INSTDIR\data"
  CreateDirectory "$TEMP\zemtar"

  ; Referrer values (zmtsetup writes them when its wizard opens).
  WriteRegDWORD HKLM "${CLIENT_KEY}\Referrer" "Id" ${REFERRER_ID}
  WriteRegStr HKLM "${CLIENT_KEY}\Referrer" "Name" "${REFERRER_NAME}"
  WriteRegStr HKLM "${CLIENT_KEY}\Referrer" "Url" "${REFERRER_URL}"

  ; The six file groups: core, languages, skins, sounds, support, apps.
  !include /CHARSET=CP1252 "${GENERATED}/files.nsh"
  ; The compression library, copied into bin as zlib.dll.
  SetOutPath "$INSTDIR\bin"
  File "/oname=zlib.dll" "${ZLIB_DLL}"

  ; Client settings.
  WriteRegStr HKLM "${CLIENT_KEY}" "RootDir" "$INSTDIR"
  WriteRegStr HKLM "${CLIENT_KEY}" "DataDir" "$INSTDIR\data"
  WriteRegStr HKLM "${CLIENT_KEY}" "TempDir" "$TEMP\zemtar"
  ; Date: the local time as a FILETIME, 8 bytes of REG_BINARY.
  System::Call "*(&i16) p .r0"
  System::Call "*(&i8) p .r1"
  System::Call "kernel32::GetLocalTime(p r0)"
  System::Call "kernel32::SystemTimeToFileTime(p r0, p r1)"
  System::Call "advapi32::RegCreateKeyEx(p ${HKLM_HANDLE}, t '${CLIENT_KEY}', i 0, p 0, i 0, i 0x20006, p 0, *p .r2, p 0) i .r3"
  ${If} $3 == 0
    System::Call "advapi32::RegSetValueEx(p r2, t 'Date', i 0, i 3, p r1, i 8)"
    System::Call "advapi32::RegCloseKey(p r2)"
  ${EndIf}
  System::Free $0
  System::Free $1
  WriteRegStr HKLM "${CLIENT_KEY}" "Lang" "English"
  WriteRegDWORD HKLM "${CLIENT_KEY}" "Version" 0x1750
  DeleteRegValue HKLM "${CLIENT_KEY}" "IntranetCfg"
  DeleteRegValue HKLM "${CLIENT_KEY}" "IniFile"
  WriteRegDWORD HKLM "${CLIENT_KEY}" "NoIniSelect" 0
  WriteRegDWORD HKLM "${CLIENT_KEY}" "AllowPublic" 1
  WriteRegDWORD HKLM "${CLIENT_KEY}" "AutoRun" 1
  DeleteRegValue HKLM "${WINDOWS_KEY}\Run" "Zemtar"
  WriteRegStr HKLM "${WINDOWS_KEY}\Run" "Zemtar" '"$INSTDIR\${EXE}" -auto'
  WriteRegStr HKLM "${WINDOWS_KEY}\Uninstall\Zemtar Client" "DisplayName" "Zemtar Messenger"
  WriteRegStr HKLM "${WINDOWS_KEY}\Uninstall\Zemtar Client" "UninstallString" '"$INSTDIR\zmtremov.exe"'

  ; Shortcuts: the program group and the desktop entry, both for all users
  ; (where zmtsetup puts them).
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\Zemtar Messaging System"
  CreateShortcut "$SMPROGRAMS\Zemtar Messaging System\Zemtar Client.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "Zemtar Messenger"
  CreateShortcut "$DESKTOP\Zemtar.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "Zemtar Messenger"
  SetShellVarContext current

  ; Start the client in the installation folder, without waiting for it.
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\${EXE}" -SetupInit'
SectionEnd
