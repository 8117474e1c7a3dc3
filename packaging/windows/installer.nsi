; Restart Reader's Windows installer, built by `make windows-installer` with
; makensis from the folder that the zip is made of:
;   makensis -DVERSION=1.0.0 -DSOURCE=<folder> -DFILES=<files.nsh>
;            -DHELPER=<restart-path-entry.exe> -DICON=<restart-reader.ico>
;            -DOUTFILE=<setup.exe> installer.nsi
; FILES defines the macros InstallFiles and UninstallFiles: one File and one
; Delete line per file of SOURCE, so that the uninstaller removes exactly
; the files the installer put there.
;
; For one user, without administrator rights: everything goes under
; HKEY_CURRENT_USER and into the user's own folders. Silent with /S; /D=
; picks the folder; /PATH=yes or /PATH=no answers the options page (by
; default: what the installation before chose, or no).

; A 64-bit installer for the 64-bit programs (which also runs where wine has
; no 32-bit side).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh
!include nsDialogs.nsh
!include WinMessages.nsh

!define PRODUCT "Restart Reader"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\RestartReader"
!define PROGID "RestartReader.RestartFile"
!define EXTENSION ".rst"
!define CLASSES "Software\Classes"
!define APPLICATION_KEY "${CLASSES}\Applications\restart-reader.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define SHCNE_ASSOCCHANGED 0x08000000

!include "${FILES}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An installation before this one: its folder, unless /D= says otherwise.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Restart Reader maintainers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\restart-reader.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"

Var AddToPath        ; 1: put the folder on the user's PATH
Var PathCheckbox

; The licence, LICENSE.txt of the zip's files. The GPL asks no one to accept
; it for using the program, so the page has Next rather than "I Agree".
!define MUI_LICENSEPAGE_TEXT_TOP "Restart Reader is free software under the GNU General Public License, version 3 or later."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You need not accept this licence to install and use Restart Reader; it sets the terms on which you may pass the program on and change it."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${SOURCE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
Page custom OptionsPage OptionsPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetRegView 64
  ReadRegDWORD $AddToPath HKCU "${UNINSTALL_KEY}" "AddToPath"
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PATH=" $1
  ${IfNot} ${Errors}
    ${If} $1 == "yes"
      StrCpy $AddToPath 1
    ${ElseIf} $1 == "no"
      StrCpy $AddToPath 0
    ${Else}
      MessageBox MB_OK|MB_ICONSTOP "/PATH= takes yes or no, not $\"$1$\"." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
  ${If} $AddToPath != 1
    StrCpy $AddToPath 0
  ${EndIf}
FunctionEnd

Function OptionsPage
  !insertmacro MUI_HEADER_TEXT "Options" "Where consoles find restart-tool"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "restart-tool.exe, the command line companion, is installed beside the window. Consoles (cmd, PowerShell) started afterwards find it by name when its folder is on your PATH; nothing else on your PATH changes, and uninstalling takes the folder off again."
  Pop $0
  ${NSD_CreateCheckbox} 0 44u 100% 12u "&Add restart-tool to my PATH"
  Pop $PathCheckbox
  ${If} $AddToPath == 1
    ${NSD_Check} $PathCheckbox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function OptionsPageLeave
  ${NSD_GetState} $PathCheckbox $AddToPath
  ${If} $AddToPath == ${BST_CHECKED}
    StrCpy $AddToPath 1
  ${Else}
    StrCpy $AddToPath 0
  ${EndIf}
FunctionEnd

; The installation before this one, removed by its own uninstaller first,
; so that a newer version replaces it cleanly, wherever it was.
Function RemovePrevious
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIfNot} ${FileExists} "$0\uninstall.exe"
    Return
  ${EndIf}
  ; _?= runs it in place and waits for it.
  ExecWait '"$0\uninstall.exe" /S _?=$0' $1
  Delete "$0\uninstall.exe"
  RMDir "$0"
FunctionEnd

; True (1 in $0) when another program has the extension: a default, a
; choice the user made in Explorer, or an "Open with" entry of its own. The
; user's classes and the machine's are read one by one, as Windows merges
; them into HKEY_CLASSES_ROOT (wine does not).
!macro ClassesTaken ROOT
  ReadRegStr $1 ${ROOT} "${CLASSES}\${EXTENSION}" ""
  ${If} $1 != ""
  ${AndIf} $1 != "${PROGID}"
    StrCpy $0 1
  ${EndIf}
  StrCpy $2 0
  ${Do}
    EnumRegValue $1 ${ROOT} "${CLASSES}\${EXTENSION}\OpenWithProgids" $2
    ${If} $1 == ""
      ${Break}
    ${EndIf}
    ${If} $1 != "${PROGID}"
      StrCpy $0 1
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
!macroend
Function ExtensionTaken
  StrCpy $0 0
  !insertmacro ClassesTaken HKCU
  !insertmacro ClassesTaken HKLM
  ReadRegStr $1 HKCU "Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\${EXTENSION}\UserChoice" "ProgId"
  ${If} $1 != ""
  ${AndIf} $1 != "${PROGID}"
    StrCpy $0 1
  ${EndIf}
FunctionEnd

Section "Install"
  SetShellVarContext current
  SetRegView 64
  Call RemovePrevious

  SetOutPath "$INSTDIR"
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\restart-reader.exe" "" "$INSTDIR\restart-reader.exe" 0 \
    SW_SHOWNORMAL "" "Show and edit restart files of the soil-vegetation model"

  ; Restart files opened by the window from Explorer: a ProgID of its own,
  ; "Open with", and the default only where no other program has .rst.
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "Restart file"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" '"$INSTDIR\restart-reader.exe",0'
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\restart-reader.exe" "%1"'
  WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\restart-reader.exe" "%1"'
  WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" "${EXTENSION}" ""
  Call ExtensionTaken
  StrCpy $3 $0
  WriteRegStr HKCU "${CLASSES}\${EXTENSION}\OpenWithProgids" "${PROGID}" ""
  ${If} $3 == 0
    WriteRegStr HKCU "${CLASSES}\${EXTENSION}" "" "${PROGID}"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "DefaultForExtension" 1
  ${EndIf}
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  ; PATH: through the helper, which keeps a PATH of any length whole.
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "AddToPath" $AddToPath
  ${If} $AddToPath == 1
    InitPluginsDir
    File "/oname=$PLUGINSDIR\restart-path-entry.exe" "${HELPER}"
    ExecWait '"$PLUGINSDIR\restart-path-entry.exe" add "$INSTDIR"' $0
    ${If} $0 == 0
      WriteRegDWORD HKCU "${UNINSTALL_KEY}" "PathEntryAdded" 1
    ${ElseIf} $0 != 1
      MessageBox MB_OK|MB_ICONEXCLAMATION "Your PATH could not be changed; restart-tool.exe is in $INSTDIR." /SD IDOK
    ${EndIf}
  ${EndIf}

  ; Apps & features.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Restart Reader maintainers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\restart-reader.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  SetRegView 64

  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "PathEntryAdded"
  ${If} $0 == 1
    InitPluginsDir
    File "/oname=$PLUGINSDIR\restart-path-entry.exe" "${HELPER}"
    ExecWait '"$PLUGINSDIR\restart-path-entry.exe" remove "$INSTDIR"' $1
  ${EndIf}

  ; The association: the default only where it is still ours.
  ReadRegStr $0 HKCU "${CLASSES}\${EXTENSION}" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue HKCU "${CLASSES}\${EXTENSION}" ""
  ${EndIf}
  DeleteRegValue HKCU "${CLASSES}\${EXTENSION}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\${EXTENSION}\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\${EXTENSION}"
  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  DeleteRegKey HKCU "${APPLICATION_KEY}"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  Delete "${SHORTCUT}"
  ; The installer's own files, one by one: a folder the user chose may hold
  ; files of theirs, which stay.
  !insertmacro UninstallFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
