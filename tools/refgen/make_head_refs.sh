#!/bin/sh
# Regenerates the notehead references and their manifest: runs the generator (built from
# tools/refgen/, give its path) into resources/Velnor/Learned/nhOLD, then records beside the tool the
# versions of what went in and the file's SHA-256. Run from the repository's root:
#   tools/refgen/make_head_refs.sh build/bin/make_head_refs
set -eu
tool=${1:?usage: $0 path/to/make_head_refs}
out=resources/Velnor/Learned/nhOLD
"$tool" "$out" --report
{
    echo "# tools/refgen/make_head_refs.sh: inputs and output of the last regeneration"
    echo "lilypond-fonts $(dpkg-query -W -f='${Version}' lilypond-fonts 2>/dev/null || echo unknown)"
    echo "libfreetype6 $(dpkg-query -W -f='${Version}' libfreetype6 2>/dev/null || echo unknown)"
    echo "fonts $(ls /usr/share/lilypond/*/fonts/otf/emmentaler-[0-9]*.otf | xargs -n1 basename | tr '\n' ' ')"
    echo "seeds fixed in make_head_refs.cpp; one thread"
    echo "sha256 $(sha256sum "$out" | cut -d' ' -f1)  $out"
} >tools/refgen/nhOLD.manifest
cat tools/refgen/nhOLD.manifest
