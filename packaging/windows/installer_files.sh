#!/bin/sh
# Writes the installer's file macros for the folder the zip is made of:
# InstallFiles (one File line per file, in its subfolder) and UninstallFiles
# (one Delete line per file, then the subfolders, deepest first), so that
# the uninstaller removes exactly what the installer put there.
#   packaging/windows/installer_files.sh FOLDER > files.nsh
set -eu
folder=$(cd "$1" && pwd)
cd "$folder"
windows() { printf '%s' "$1" | tr / '\\'; }

printf "%s\n" '!macro InstallFiles'
find . -type f | sed 's,^\./,,' | LC_ALL=C sort | while IFS= read -r file; do
  sub=$(dirname "$file")
  if [ "$sub" = . ]; then
    printf "%s\n" '  SetOutPath "$INSTDIR"'
  else
    printf "%s\n" "  SetOutPath \"\$INSTDIR\\$(windows "$sub")\""
  fi
  printf "%s\n" "  File \"$folder/$file\""
done
printf "%s\n" '  SetOutPath "$INSTDIR"'
printf "%s\n" '!macroend'
printf "%s\n" '!macro UninstallFiles'
find . -type f | sed 's,^\./,,' | LC_ALL=C sort | while IFS= read -r file; do
  printf "%s\n" "  Delete \"\$INSTDIR\\$(windows "$file")\""
done
find . -mindepth 1 -type d | sed 's,^\./,,' | LC_ALL=C sort -r | while IFS= read -r sub; do
  printf "%s\n" "  RMDir \"\$INSTDIR\\$(windows "$sub")\""
done
printf "%s\n" '!macroend'
