; The Windows installer: the 64-bit VST3 bundle into the 64-bit Common Files' VST3 folder, where
; every 64-bit host looks (on 64-bit Windows); the 32-bit VST2 module into a folder the user chooses
; (the directory page, or /D= on the command line); the licence, the third-party notices and
; licence texts and the uninstaller into the product folder; the entry in Windows' list of
; installed programs. Silent with /S.
;
; Made by make-installer.sh, which defines:
;   VERSION         the product version, as in the file names
;   VI_VERSION      the same as four numbers, for the version resource
;   ROOT            the staged Windows root (scripts/package's), with LICENSE.txt,
;                   THIRD-PARTY-NOTICES.txt and THIRD-PARTY-LICENCES.txt
;   FILES           the list of the VST3 bundle's files, made from ROOT (DravlinInstallVst3Files)
;   ESTIMATED_SIZE  what the installed files take, in KiB
;   OUTFILE         where the installer goes
;   TARGET          (optional) NSIS's target, x86-unicode unless given
;
; The installer is a 32-bit program, so that it runs on 32-bit Windows as well, where 32-bit hosts
; are most common. On 64-bit Windows it installs both plug-ins, and works in the 64-bit registry
; (SetRegView 64) and the 64-bit Program Files and Common Files, which NSIS names apart from the
; 32-bit ones. On 32-bit Windows, where the 64-bit VST3 cannot run, it installs the VST2 alone and
; says so. (TARGET, for the checks only: the same script as a 64-bit program, which a machine that
; runs no 32-bit code can run.)
;
; The VST3 bundle folder is the product's: an upgrade replaces it whole, so that no file an earlier
; version had stays in it, and the uninstaller removes it whole. Everything else the uninstaller
; removes by name, and then each folder the installer created, only while it is empty: the VST3,
; VstPlugins and Steinberg folders are shared with other products and with the user's own files,
; so they are never removed with what they hold.
;
; A file in use (a plug-in module a running host has loaded) cannot be replaced or removed: the new
; one is written beside it and Windows puts it in place, or removes the old one, at the next restart
; (/REBOOTOK). The user is told, and the installer or uninstaller ends with 3010
; (ERROR_SUCCESS_REBOOT_REQUIRED); an uninstall that leaves files for the restart keeps its entry in
; the list of installed programs until then.
;
; The quiet uninstall command runs the uninstaller in place (_?=), so that whoever runs it waits for
; the uninstall and gets its status; NSIS's usual copy of the uninstaller into the temporary folder
; would return at once.

Unicode true
!ifndef TARGET
    !define TARGET x86-unicode
!endif
Target ${TARGET}
!if "${TARGET}" == "amd64-unicode"
    ; As a 64-bit program it always runs on 64-bit Windows: the branches for 32-bit Windows are
    ; left unused, as they should be.
    !pragma warning disable 6012 ; label not used
!endif
; Each file compressed on its own rather than all as one block: on 32-bit Windows the installer then
; skips the VST3 bundle without unpacking it, for 0.3 % more bytes.
SetCompressor /FINAL lzma
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true
; Everything the installer writes lies under a folder of our own or a shared one named explicitly;
; $INSTDIR is only the VST2 folder.
AllowRootDirInstall false

!define PRODUCT "Quorlix Dravlin"
!define PUBLISHER "Quorlix"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_ONCE_KEY "Software\Microsoft\Windows\CurrentVersion\RunOnce"
!define PRODUCT_FOLDER "$PROGRAMFILES64\${PRODUCT}"
!define VST3_FOLDER "$COMMONFILES64\VST3"
!define VST3_BUNDLE "${VST3_FOLDER}\${PRODUCT}.vst3"
!define VST2_MODULE "${PRODUCT} 32bit.dll"
!define UNINSTALLER "Uninstall.exe"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"
!include "WinVer.nsh"
; Writes the file SOURCE as TARGET in $OUTDIR. A TARGET in use stays until the next restart, when
; Windows puts the new file, written beside it, in its place.
!macro DravlinInstallFile SOURCE TARGET
    File "/oname=${TARGET}.new" "${SOURCE}"
    Delete "$OUTDIR\${TARGET}"
    Rename /REBOOTOK "$OUTDIR\${TARGET}.new" "$OUTDIR\${TARGET}"
!macroend
!include "${FILES}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The VST2 folder: the one given with /D=, else the one of an earlier install, else Steinberg's
; usual one for 32-bit hosts (.onInit). Not InstallDirRegKey: NSIS reads that before .onInit, in
; the 32-bit registry view, where a 32-bit installer on 64-bit Windows never finds the entry.
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VI_VERSION}"
VIFileVersion "${VI_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}; licensed under the GNU AGPL 3.0"

Var Vst3CreatedFrom
Var Vst2CreatedFrom
Var ProductCreatedFrom
; The pages' texts, which differ between 32-bit and 64-bit Windows (.onInit).
Var WelcomeText
Var FolderText
; How reg.exe, run at the first logon after a restart, reaches the uninstall entry.
Var RegView

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "$WelcomeText"
!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_RADIOBUTTONS
!insertmacro MUI_PAGE_LICENSE "${ROOT}/LICENSE.txt"
!define MUI_PAGE_HEADER_TEXT "VST2 plug-in folder"
!define MUI_PAGE_HEADER_SUBTEXT "Where your 32-bit hosts look for VST2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "$FolderText"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST2 plug-in folder (32-bit)"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} is installed"
!define MUI_FINISHPAGE_TEXT "Let your hosts scan their plug-ins again to find it."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Sets the variable OUT to the outermost of FOLDER and its parents that does not exist yet: the
; first folder that writing into FOLDER creates (empty when FOLDER exists).
!macro DravlinFirstMissingFolder OUT FOLDER
    Push "${FOLDER}"
    Call FirstMissingFolder
    Pop ${OUT}
!macroend

Function FirstMissingFolder
    Exch $0 ; the folder, then its parents
    Push $1 ; the last one found missing
    StrCpy $1 ""
    ${DoWhile} $0 != ""
        ${If} ${FileExists} "$0\*.*"
            ${Break}
        ${EndIf}
        StrCpy $1 $0
        ${GetParent} $0 $0
    ${Loop}
    StrCpy $0 $1
    Pop $1
    Exch $0
FunctionEnd

; Removes FOLDER and then its parents, each only while it is empty, up to and including CREATED_FROM
; (nothing when CREATED_FROM is empty: the installer created none of them). When files of ours wait
; for the next restart to go, the folders do too: Windows removes each then only if it is empty.
!macro DravlinRemoveCreatedFolders FOLDER CREATED_FROM
    Push "${CREATED_FROM}"
    Push "${FOLDER}"
    Call un.RemoveCreatedFolders
!macroend

!macro DravlinRemoveCreatedFoldersFunction PREFIX
Function ${PREFIX}RemoveCreatedFolders
    Exch $0 ; the folder, then its parents
    Exch
    Exch $1 ; the outermost one created
    ${If} $1 != ""
        ${DoWhile} $0 != ""
            ${If} ${RebootFlag}
                RMDir /REBOOTOK $0
            ${Else}
                RMDir $0
                ${If} ${FileExists} "$0\*.*"
                    ${Break}
                ${EndIf}
            ${EndIf}
            ${If} $0 == $1
                ${Break}
            ${EndIf}
            ${GetParent} $0 $0
        ${Loop}
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro DravlinRemoveCreatedFoldersFunction ""
!insertmacro DravlinRemoveCreatedFoldersFunction "un."

; Tells the user that a file in use waits for the next restart, and ends with 3010.
!macro DravlinRestartNeeded WHAT
    ${If} ${RebootFlag}
        MessageBox MB_ICONINFORMATION "A running program (an audio host) holds a file of ${PRODUCT} open. ${WHAT} is finished when Windows restarts." /SD IDOK
        SetErrorLevel 3010 ; ERROR_SUCCESS_REBOOT_REQUIRED
    ${EndIf}
!macroend

; Where UAC does not raise the installer to an administrator (it is off, or the account cannot be
; raised), writing into Program Files and HKLM would fail half way: stop before anything is written.
!macro DravlinRequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP "${PRODUCT} needs an administrator to install or uninstall it." /SD IDOK
        SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
        Quit
    ${EndIf}
!macroend

; The registry view of the uninstall entry: the 64-bit one on 64-bit Windows, where the list of
; installed programs shows a product with a 64-bit part.
!macro DravlinRegistryView
    ${If} ${RunningX64}
        SetRegView 64
        StrCpy $RegView " /reg:64"
    ${Else}
        StrCpy $RegView ""
    ${EndIf}
!macroend

Function .onInit
    ; JUCE 8 draws through Direct2D and DirectComposition, which older Windows lack: a host there
    ; could not load either module. NSIS ends the install with 2, as a script ends it.
    ${IfNot} ${AtLeastWin10}
        MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} needs Windows 10 or later." /SD IDOK
        Abort
    ${EndIf}
    SetShellVarContext all
    !insertmacro DravlinRegistryView
    !insertmacro DravlinRequireAdministrator
    ${If} $INSTDIR == ""
        ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "Vst2Folder"
    ${EndIf}
    ${If} $INSTDIR == ""
        ; The 32-bit Program Files: "Program Files (x86)" on 64-bit Windows, which names it in the
        ; environment (NSIS's $PROGRAMFILES32 is the 64-bit folder in a 64-bit installer).
        ReadEnvStr $0 "ProgramFiles(x86)"
        ${If} $0 == ""
            StrCpy $0 "$PROGRAMFILES32"
        ${EndIf}
        StrCpy $INSTDIR "$0\Steinberg\VstPlugins"
    ${EndIf}
    StrCpy $WelcomeText "This installs ${PRODUCT} ${VERSION}, a measurement-only audio analyser"
    ${If} ${RunningX64}
        StrCpy $WelcomeText "$WelcomeText: the 64-bit VST3 plug-in for 64-bit hosts and the 32-bit VST2 plug-in for 32-bit hosts.$\r$\n$\r$\nThe VST3 plug-in runs on any 64-bit (x86-64) processor, the VST2 plug-in on any processor with SSE2."
        StrCpy $FolderText "The 32-bit VST2 plug-in goes into the folder below, where your 32-bit hosts should scan. The 64-bit VST3 plug-in goes into $COMMONFILES64\VST3, where every VST3 host looks."
    ${Else}
        StrCpy $WelcomeText "$WelcomeText: the 32-bit VST2 plug-in, for 32-bit hosts, on any processor with SSE2.$\r$\n$\r$\nThe VST3 plug-in is a 64-bit one and needs 64-bit Windows: it is not installed on this computer."
        StrCpy $FolderText "The 32-bit VST2 plug-in goes into the folder below, where your hosts should scan. The VST3 plug-in needs 64-bit Windows and is not installed."
    ${EndIf}
    StrCpy $WelcomeText "$WelcomeText Both need Windows 10 or later; nothing else needs installing.$\r$\n$\r$\nClose your audio hosts before you go on."
FunctionEnd

Function .onVerifyInstDir
    ; Not a drive's root, and not the product or VST3 folder, which the uninstaller clears by name.
    ${If} $INSTDIR == "${PRODUCT_FOLDER}"
    ${OrIf} $INSTDIR == "${VST3_FOLDER}"
        Abort
    ${EndIf}
FunctionEnd

; The VST2 module of an earlier install into another folder goes, with the folders that install
; created: one copy of the plug-in, where the list of installed programs says.
Function RemoveEarlierVst2
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst2Folder"
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
        ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "Vst2CreatedFrom"
        Delete /REBOOTOK "$0\${VST2_MODULE}"
        Push $1
        Push $0
        Call RemoveCreatedFolders
    ${EndIf}
FunctionEnd

; Sets OUT to what the earlier install recorded under NAME when the folders are where they were,
; so that a second install over the first still removes, at uninstall, the folders the first made.
!macro DravlinKeepCreatedFrom OUT NAME FOLDER_NAME FOLDER
    ${If} ${OUT} == ""
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "${FOLDER_NAME}"
        ${If} $0 == "${FOLDER}"
            ReadRegStr ${OUT} HKLM "${UNINSTALL_KEY}" "${NAME}"
        ${EndIf}
    ${EndIf}
!macroend

Section "Install"
    SetOverwrite on
    ${If} ${RunningX64}
    ${AndIfNot} ${FileExists} "$COMMONFILES64\*.*"
        Abort "No Common Files folder ($COMMONFILES64)."
    ${EndIf}
    Call RemoveEarlierVst2

    ${If} ${RunningX64}
        !insertmacro DravlinFirstMissingFolder $Vst3CreatedFrom "${VST3_FOLDER}"
    ${EndIf}
    !insertmacro DravlinFirstMissingFolder $Vst2CreatedFrom "$INSTDIR"
    !insertmacro DravlinFirstMissingFolder $ProductCreatedFrom "${PRODUCT_FOLDER}"
    !insertmacro DravlinKeepCreatedFrom $Vst3CreatedFrom "Vst3CreatedFrom" "Vst3Folder" "${VST3_FOLDER}"
    !insertmacro DravlinKeepCreatedFrom $Vst2CreatedFrom "Vst2CreatedFrom" "Vst2Folder" "$INSTDIR"
    !insertmacro DravlinKeepCreatedFrom $ProductCreatedFrom "ProductCreatedFrom" "InstallLocation" "${PRODUCT_FOLDER}"

    ; The uninstaller and its entry first, so that an install that fails half way can be undone.
    SetOutPath "${PRODUCT_FOLDER}"
    WriteUninstaller "${PRODUCT_FOLDER}\${UNINSTALLER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"${PRODUCT_FOLDER}\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"${PRODUCT_FOLDER}\${UNINSTALLER}" /S _?=${PRODUCT_FOLDER}'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "${PRODUCT_FOLDER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "${PRODUCT_FOLDER}\${UNINSTALLER}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE}
    ; What the uninstaller needs: where the VST2 module went, and the outermost folder the
    ; installer created on each path (empty: none).
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst2Folder" "$INSTDIR"
    ${If} ${RunningX64}
        WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst3Folder" "${VST3_FOLDER}"
    ${Else}
        DeleteRegValue HKLM "${UNINSTALL_KEY}" "Vst3Folder"
    ${EndIf}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst2CreatedFrom" "$Vst2CreatedFrom"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst3CreatedFrom" "$Vst3CreatedFrom"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "ProductCreatedFrom" "$ProductCreatedFrom"

    File "/oname=LICENSE.txt" "${ROOT}/LICENSE.txt"
    File "/oname=THIRD-PARTY-NOTICES.txt" "${ROOT}/THIRD-PARTY-NOTICES.txt"
    File "/oname=THIRD-PARTY-LICENCES.txt" "${ROOT}/THIRD-PARTY-LICENCES.txt"

    ; After an uninstall still waiting for the restart, the entry is this install's again: the
    ; command that would remove it at the restart goes.
    DeleteRegValue HKLM "${RUN_ONCE_KEY}" "${PRODUCT} uninstall"

    ${If} ${RunningX64}
        ; The bundle whole, as this version has it.
        RMDir /r /REBOOTOK "${VST3_BUNDLE}"
        !insertmacro DravlinInstallVst3Files "${VST3_BUNDLE}"
    ${Else}
        DetailPrint "The VST3 plug-in needs 64-bit Windows: only the VST2 plug-in is installed."
        MessageBox MB_ICONINFORMATION "The VST3 plug-in of ${PRODUCT} is a 64-bit plug-in and needs 64-bit Windows. On this computer only the 32-bit VST2 plug-in is installed." /SD IDOK
    ${EndIf}

    SetOutPath "$INSTDIR"
    !insertmacro DravlinInstallFile "${ROOT}/VST2 32-bit/${VST2_MODULE}" "${VST2_MODULE}"

    !insertmacro DravlinRestartNeeded "The update"
SectionEnd

Function un.onInit
    SetShellVarContext all
    !insertmacro DravlinRegistryView
    !insertmacro DravlinRequireAdministrator
    ; A copy of the uninstaller, started by one that ran in place (below): waits for it to end,
    ; removes its file and the product folder, and goes itself at the next restart.
    ${GetOptions} $CMDLINE "/FINISH=" $R0
    ${IfNot} ${Errors}
        StrCpy $R1 0
        ${Do}
            Delete "$R0\${UNINSTALLER}"
            ${IfNot} ${FileExists} "$R0\${UNINSTALLER}"
            ${OrIf} $R1 >= 600
                ${Break}
            ${EndIf}
            Sleep 100
            IntOp $R1 $R1 + 1
        ${Loop}
        RMDir "$R0"
        System::Call 'kernel32::MoveFileExW(w "$EXEPATH", p 0, i 4)' ; MOVEFILE_DELAY_UNTIL_REBOOT
        Quit
    ${EndIf}
FunctionEnd

Section "Uninstall"
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst2Folder"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "Vst2CreatedFrom"
    ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "Vst3CreatedFrom"
    ReadRegStr $3 HKLM "${UNINSTALL_KEY}" "ProductCreatedFrom"

    ${If} $0 != ""
        Delete /REBOOTOK "$0\${VST2_MODULE}"
    ${EndIf}
    ${If} ${RunningX64}
        RMDir /r /REBOOTOK "${VST3_BUNDLE}"
    ${EndIf}

    ; The product folder by its fixed name, not $INSTDIR: that is wherever the uninstaller was
    ; started from (_?= may name any folder).
    Delete /REBOOTOK "${PRODUCT_FOLDER}\LICENSE.txt"
    Delete /REBOOTOK "${PRODUCT_FOLDER}\THIRD-PARTY-NOTICES.txt"
    Delete /REBOOTOK "${PRODUCT_FOLDER}\THIRD-PARTY-LICENCES.txt"
    ; Run in place (the quiet uninstall command), the uninstaller cannot remove its own file while
    ; it runs: a copy of it in the temporary folder waits for it to end and removes the file and
    ; the product folder then, a moment after the command has returned.
    Delete "${PRODUCT_FOLDER}\${UNINSTALLER}"
    ${If} ${FileExists} "${PRODUCT_FOLDER}\${UNINSTALLER}"
        GetTempFileName $4
        CopyFiles /SILENT "$EXEPATH" $4
        Exec '"$4" /FINISH="${PRODUCT_FOLDER}" _?=$TEMP'
    ${EndIf}

    ; The folders the installer made, now that what they held is gone (or goes at the restart).
    ${If} $0 != ""
        !insertmacro DravlinRemoveCreatedFolders "$0" "$1"
    ${EndIf}
    ${If} ${RunningX64}
        !insertmacro DravlinRemoveCreatedFolders "${VST3_FOLDER}" "$2"
    ${EndIf}
    ; The product folder is ours even where it was there before the install.
    ${If} $3 == ""
        StrCpy $3 "${PRODUCT_FOLDER}"
    ${EndIf}
    !insertmacro DravlinRemoveCreatedFolders "${PRODUCT_FOLDER}" "$3"

    ${If} ${RebootFlag}
        ; The entry stays until the files are gone: Windows removes it at the first logon after
        ; the restart.
        WriteRegStr HKLM "${RUN_ONCE_KEY}" "${PRODUCT} uninstall" '"$SYSDIR\reg.exe" delete "HKLM\${UNINSTALL_KEY}" /f$RegView'
    ${Else}
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${EndIf}
    !insertmacro DravlinRestartNeeded "The uninstall"
SectionEnd
