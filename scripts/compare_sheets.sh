#!/usr/bin/env bash
# Builds the separate spec sheet of every readable shared sample with two builds of the backend
# and reports every page whose text (pdftotext) or picture (pdftoppm, at SHEET_DPI, 50 unless
# set) differs, and every sheet whose page count differs. Samples that the first build cannot
# read (its sheet has no page) are listed and not compared.
#   scripts/compare_sheets.sh BEFORE_EXE AFTER_EXE
set -euo pipefail
before="$(realpath "$1")"
after="$(realpath "$2")"
samples="$(cd "$(dirname "$0")/.." && pwd)/../shared/samples"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export before after samples work dpi="${SHEET_DPI:-50}"

# One sample: its sheet from each build, split into pages of text and pictures, then compared.
# Prints one line per difference; each sample works in a folder of its own, so two run at once.
compare_sample() {
  local sample="$1" key side exe out pdf pages page
  key="${sample#"$samples"/}"
  key="${key//\//__}"
  for side in before after; do
    exe="$before"
    [ "$side" = after ] && exe="$after"
    out="$work/$side/$key"
    mkdir -p "$out/sheet"
    printf '%s\n' "$sample" >"$out/list.txt"
    "$exe" --action generate_pdf --files_list "$out/list.txt" --output_path "$out/sheet" \
      --separate_files true >/dev/null 2>&1 || true
    pdf="$(find "$out/sheet" -name '*.pdf' | head -n 1)"
    pages=0
    [ -n "$pdf" ] && pages="$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')"
    echo "${pages:-0}" >"$out/pages"
    for ((page = 1; page <= ${pages:-0}; page++)); do
      pdftotext -layout -f "$page" -l "$page" "$pdf" "$out/$page.txt"
      pdftoppm -png -singlefile -r "$dpi" -f "$page" -l "$page" "$pdf" "$out/$page"
    done
  done
  local old_pages new_pages
  old_pages="$(cat "$work/before/$key/pages")"
  new_pages="$(cat "$work/after/$key/pages")"
  if [ "$old_pages" = 0 ]; then
    echo "unreadable: $key (now $new_pages pages)"
    return
  fi
  [ "$old_pages" = "$new_pages" ] || echo "differs: $key: $old_pages pages before, $new_pages after"
  for ((page = 1; page <= old_pages && page <= new_pages; page++)); do
    cmp -s "$work/before/$key/$page.txt" "$work/after/$key/$page.txt" ||
      echo "differs: $key page $page: text"
    cmp -s "$work/before/$key/$page.png" "$work/after/$key/$page.png" ||
      echo "differs: $key page $page: image"
  done
  echo "compared: $key"
}
export -f compare_sample

find "$samples" -type f ! -name '*.md' -print0 | sort -z |
  xargs -0 -n 1 -P 2 bash -c 'compare_sample "$1"' _ >"$work/report.txt"

grep -v '^compared: ' "$work/report.txt" | sort || true
compared="$(grep -c '^compared: ' "$work/report.txt" || true)"
differing="$(grep -c '^differs: ' "$work/report.txt" || true)"
echo "$compared sheets compared, $differing differences"
[ "$differing" = 0 ]
