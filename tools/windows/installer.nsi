; The Windows installer, made by makensis (Debian's nsis) from the packed folder
; dist/Glyphwell-<version>-win64/ that the zip holds too. tools/windows/build.sh defines:
;   VERSION   the program's version (x.y.z)
;   DIST      the packed folder (a Linux path)
;   FILES     an include file of the folder's files (File, for the installer)
;   UNFILES   an include file removing exactly those files again (for the uninstaller)
;   ICON      the program's icon (app/resources/glyphwell.ico)
;   OUTFILE   the installer to write
;
; Per machine into Program Files when run by an administrator, else per user into the
; user's programs folder (NSIS's MultiUser.nsh; /AllUsers or /CurrentUser choose); /S
; installs silently. The uninstaller is registered for Apps & features in the same root
; (HKLM or HKCU) and removes the files it installed, never the user's settings, which an
; installed program keeps in %APPDATA%\Glyphwell\.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define PRODUCT "Glyphwell"
!define PUBLISHER "Glyphwell"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; Beside the installed glyphwell.exe: tells the program that it is the installed copy, whose
; settings belong in the user's folder rather than beside it.
!define MARKER "Glyphwell.installed"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

; "Open with": the program under Applications (with the picture types it reads) and a
; ProgID that each picture extension lists among its OpenWithProgids. No extension's default
; program is changed.
!define APP_KEY "Software\Classes\Applications\glyphwell.exe"
!define PROGID "Glyphwell.Picture"
!define PROGID_KEY "Software\Classes\${PROGID}"
!macro ForEachPictureExtension MACRO
    !insertmacro ${MACRO} ".jpg"
    !insertmacro ${MACRO} ".jpeg"
    !insertmacro ${MACRO} ".jpe"
    !insertmacro ${MACRO} ".png"
    !insertmacro ${MACRO} ".gif"
    !insertmacro ${MACRO} ".bmp"
    !insertmacro ${MACRO} ".webp"
    !insertmacro ${MACRO} ".tif"
    !insertmacro ${MACRO} ".tiff"
!macroend
!macro OfferOpenWith EXTENSION
    WriteRegStr SHCTX "${APP_KEY}\SupportedTypes" "${EXTENSION}" ""
    WriteRegStr SHCTX "Software\Classes\${EXTENSION}\OpenWithProgids" "${PROGID}" ""
!macroend
!macro WithdrawOpenWith EXTENSION
    DeleteRegValue SHCTX "Software\Classes\${EXTENSION}\OpenWithProgids" "${PROGID}"
!macroend

Function .onInit
    !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "${PRODUCT}"
    !include "${FILES}"
    FileOpen $0 "$INSTDIR\${MARKER}" w
    FileWrite $0 "${PRODUCT} ${VERSION}$\r$\n"
    FileClose $0
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\glyphwell.exe"

    ; SHCTX: HKLM for a per-machine installation, HKCU for a per-user one.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\glyphwell.exe$\""
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
        "$\"$INSTDIR\uninstall.exe$\" /$MultiUser.InstallMode"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
        "$\"$INSTDIR\uninstall.exe$\" /$MultiUser.InstallMode /S"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"

    WriteRegStr SHCTX "${APP_KEY}" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr SHCTX "${APP_KEY}\shell\open\command" "" "$\"$INSTDIR\glyphwell.exe$\" $\"%1$\""
    WriteRegStr SHCTX "${PROGID_KEY}" "" "${PRODUCT} picture"
    WriteRegStr SHCTX "${PROGID_KEY}\DefaultIcon" "" "$\"$INSTDIR\glyphwell.exe$\",0"
    WriteRegStr SHCTX "${PROGID_KEY}\shell\open\command" "" "$\"$INSTDIR\glyphwell.exe$\" $\"%1$\""
    !insertmacro ForEachPictureExtension OfferOpenWith
    ; SHCNE_ASSOCCHANGED: Explorer reads the associations anew.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    !include "${UNFILES}"
    Delete "$INSTDIR\${MARKER}"
    Delete "$INSTDIR\uninstall.exe"
    ; Only when empty: whatever else the folder holds is not ours to delete.
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    !insertmacro ForEachPictureExtension WithdrawOpenWith
    DeleteRegKey SHCTX "${PROGID_KEY}"
    DeleteRegKey SHCTX "${APP_KEY}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
