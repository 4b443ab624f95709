#!/usr/bin/env bash
# Fails when the C++ lines a change brings in are not as clang-format writes
# them with the tree's .clang-format, and prints the difference. Only what the
# change touches is held to it: most of the tree was written before the format
# was measured, and reformatting a file in passing buries the change in it.
#   scripts/format-check.sh [--whole-files] [BASE]
# The change is what the working tree holds against BASE (the argument, else
# FORMAT_BASE, else the last commit that changed .clang-format: every line
# written since the format file described the tree is held to it, whichever
# merge brought it in). In a shallow clone that commit is the clone's first,
# so only the working tree's own edits are checked there. --whole-files holds
# every file the change touches to the format as a whole, for a tree formatted once.
set -euo pipefail

whole=0
if [ "${1:-}" = --whole-files ]; then
  whole=1
  shift
fi
[ $# -le 1 ] || { echo "usage: $0 [--whole-files] [BASE]" >&2; exit 2; }

cd "$(git rev-parse --show-toplevel)"
for tool in clang-format git-clang-format; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (make deps installs it)" >&2; exit 2; }
done

base=${1:-${FORMAT_BASE:-}}
if [ -z "$base" ]; then
  base=$(git log -1 --format=%H -- .clang-format)
  [ -n "$base" ] || base=HEAD
fi
git rev-parse -q --verify "$base^{commit}" >/dev/null || { echo "$0: no commit $base" >&2; exit 2; }

extensions=c,h,cpp,hpp
if [ "$whole" = 0 ]; then
  # git-clang-format formats the changed lines only; its exit status says
  # nothing of what it found (Debian's exits 0 either way), its diff does.
  out=$(git clang-format --diff --extensions "$extensions" "$base" --)
  if grep -q '^diff --git' <<<"$out"; then
    echo "$out"
    echo "Lines changed since $base differ from .clang-format: git clang-format $base applies it." >&2
    exit 1
  fi
  echo "The lines changed since $base are formatted."
  exit 0
fi

failed=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  clang-format --dry-run --Werror "$file" 2>/dev/null || failed+=("$file")
done < <(git diff -z --name-only --diff-filter=d "$base" -- '*.c' '*.h' '*.cpp' '*.hpp')
if [ ${#failed[@]} -ne 0 ]; then
  for file in "${failed[@]}"; do
    clang-format "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - || true
  done
  echo "${#failed[@]} files changed since $base differ from .clang-format: clang-format -i applies it." >&2
  exit 1
fi
echo "The files changed since $base are formatted."
