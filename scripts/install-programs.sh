#!/usr/bin/env bash
# Puts the programs Corvane starts or offers where it looks for them: the
# OSRFW folder of the program folder. Usage: install-programs.sh <bin folder>
# [program folder]; the program folder defaults to the one Corvane uses.
set -euo pipefail
bin="$1"
home="${2:-${CORVANE_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/Corvane}}"
osrfw="$home/OSRFW"
mkdir -p "$osrfw"
# The log converter keeps its name; the log dialog runs it from here.
install -m 755 "$bin/logcsv" "$osrfw/logcsv"
# The programmers the firmware manager lists: each build is named by its
# product and version already.
for programmer in "$bin"/*_v[0-9]*; do
  [ -f "$programmer" ] && [ -x "$programmer" ] || continue
  install -m 755 "$programmer" "$osrfw/$(basename "$programmer")"
done
# The two-wire programmers under the product names the firmware manager
# knows: fwmanage for the x8 RTU (its banner says v1.03), slaveload for the
# RTU (it prints no version; 1.00 labels this build).
install -m 755 "$bin/fwmanage" "$osrfw/v2iVUDi8_v103"
install -m 755 "$bin/slaveload" "$osrfw/r2aZAD_v100"
