; The Windows installer, made by scripts/windows_package.sh with makensis:
; per user and without administrator rights, into
; %LOCALAPPDATA%\Programs\Quorvane Downloader, with a Start menu shortcut and
; an entry in Apps & features. /S installs silently.
;
; Defined on makensis' command line:
;   VERSION         the program's version (3.0)
;   VERSION_QUAD    the same as four numbers, for the version resource
;   FILES_NSH       the package folder's files and folders, as the macros
;                   quorvane_install_files and quorvane_uninstall_files
;   ESTIMATED_KB    the installed size, for Apps & features
;   ICON            the program's .ico
;   OUTFILE         the installer to write

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define APP_NAME "Quorvane专辑下载"
!define PUBLISHER "the Quorvane downloader authors"
!define EXE "quorvane-downloader.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_PARENT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_PARENT}\QuorvaneDownloader"
!define SHORTCUT "$SMPROGRAMS\${APP_NAME}.lnk"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quorvane Downloader"
BrandingText "${APP_NAME} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=2052 "ProductName" "Quorvane Downloader"
VIAddVersionKey /LANG=2052 "FileDescription" "Quorvane album downloader setup"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "MIT licence"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

!include "FileFunc.nsh"
!include "${FILES_NSH}"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section
  ; The folder above the program's (%LOCALAPPDATA%\Programs) and the user's
  ; Uninstall key go with the program only if this install made them.
  ${GetParent} "$INSTDIR" $0
  StrCpy $1 0
  IfFileExists "$0\*.*" +2
    StrCpy $1 1
  StrCpy $2 0
  ClearErrors
  EnumRegKey $3 HKCU "${UNINSTALL_PARENT}" 0
  IfErrors 0 +2
    StrCpy $2 1
  !insertmacro quorvane_install_files
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The shortcut starts the program in the user's profile folder: with the
  ; third field empty the tracks land there, not among the program's files.
  SetOutPath "$PROFILE"
  CreateShortCut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_KB}
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "MadeParentFolder" $1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "MadeUninstallKey" $2
SectionEnd

; Only what the installer put there goes: tracks a user saved into the
; program's folder stay, and so does the folder then.
Section "Uninstall"
  ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "MadeParentFolder"
  ReadRegDWORD $2 HKCU "${UNINSTALL_KEY}" "MadeUninstallKey"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  StrCmp $2 1 0 +2
    DeleteRegKey /ifempty HKCU "${UNINSTALL_PARENT}"
  !insertmacro quorvane_uninstall_files
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  StrCmp $1 1 0 +2
    RMDir "$INSTDIR\.."
SectionEnd
