#!/usr/bin/env bash
# Makes the example designs, converts them with the backend into demo-output/converted/, and
# builds one combined spec sheet of them at demo-output/spec-sheets.pdf.
set -euo pipefail
cd "$(dirname "$0")/.."
out=demo-output
rm -rf "$out"
mkdir -p "$out/converted"
build/make_examples "$out/examples" > "$out/examples.txt"
echo "Example designs:"; sed 's/^/  /' "$out/examples.txt"

echo "Converting them to DST, PES, JEF, VP3, EXP, XXX and SVG:"
build/stitchworks --action convert_batch --files_list "$out/examples.txt" --output_dir "$out/converted" \
  --target_formats "DST,PES,JEF,VP3,EXP,XXX,SVG"
echo "Outputs in $out/converted:"; ls -1 "$out/converted" | sed 's/^/  /'

echo "Building the combined spec sheet of the examples:"
build/stitchworks --action generate_pdf --files_list "$out/examples.txt" \
  --output_path "$out/spec-sheets.pdf" --copyright_message "Example Studio"
echo "Spec sheet: $out/spec-sheets.pdf"
