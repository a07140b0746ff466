#!/bin/sh
# Regenerates the text references and their manifest: runs the generator (built from tools/refgen/,
# give its path) into resources/Velnor/Learned/Text, then records beside the tool the versions of what
# went in and the file's SHA-256. Run from the repository's root:
#   tools/refgen/make_text_refs.sh build/bin/make_text_refs
set -eu
tool=${1:?usage: $0 path/to/make_text_refs}
out=resources/Velnor/Learned/Text
"$tool" "$out"
{
    echo "# tools/refgen/make_text_refs.sh: inputs and output of the last regeneration"
    for p in fonts-liberation2 fonts-dejavu-core fonts-freefont-ttf libfreetype6; do
        echo "$p $(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || echo unknown)"
    done
    echo "seeds fixed in make_text_refs.cpp; one thread"
    echo "sha256 $(sha256sum "$out" | cut -d' ' -f1)  $out"
} >tools/refgen/Text.manifest
cat tools/refgen/Text.manifest
