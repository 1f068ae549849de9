#!/usr/bin/env bash
# Times tovlin-check on a synthetic export of SIZE_MB (default 512; about 10 %
# of its records faulty) against
# `grep -c -x -F` of the separator line and `wc -l` on the same warm file,
# interleaved in one run, and reports medians, throughput, ratios and the
# checker's peak memory. Then runs the engine's micro-benchmarks.
#   scripts/bench.sh [SIZE_MB] [RUNS]
# The window's scan is timed on that export and on one of TOVLIN_FAULTY_MB
# (default 512) whose records are all faulty, inside the program and from
# outside (bench/outside.sh: bare and under openbox, TOVLIN_OUTSIDE_RUNS rounds,
# default 7; a memory cgroup of TOVLIN_CGROUP_MB, default 300).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${GUI_TEST_PACKAGES[@]}" libbenchmark-dev time bc

size=${1:-512}
runs=${2:-5}
build=build/bench
configure_build bench
cmake --build "$build" -j "$JOBS" >/dev/null

data=${TOVLIN_BENCH_DIR:-$build/data}
mkdir -p "$data"
export_file=$data/export_${size}mb.txt
dict=$data/dict.dat
if [ ! -s "$export_file" ] || [ ! -s "$dict" ]; then
  "$build/harness/tovlin-make-export" "$export_file" "$size" --dict "$dict"
fi
bytes=$(stat -c %s "$export_file")
cat "$export_file" >/dev/null  # warm the page cache

sep=$'$$\r'
t_check=() t_grep=() t_wc=() rss=()
now() { date +%s.%N; }
for ((i = 0; i < runs; i++)); do
  s=$(now)
  /usr/bin/time -f %M -o "$data/rss.txt" "$build/tovlin-check" --quiet --dict "$dict" --report /dev/null "$export_file" 2>"$data/check.err" || [ $? -eq 1 ]
  e=$(now); t_check+=("$(echo "$e - $s" | bc)"); rss+=("$(tail -n1 "$data/rss.txt")")
  s=$(now)
  grep_count=$(LC_ALL=C grep -c -x -F "$sep" "$export_file" || true)
  e=$(now); t_grep+=("$(echo "$e - $s" | bc)")
  s=$(now)
  wc -l "$export_file" >/dev/null
  e=$(now); t_wc+=("$(echo "$e - $s" | bc)")
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
max() { printf '%s\n' "$@" | sort -g | tail -n1; }
mc=$(median "${t_check[@]}"); mg=$(median "${t_grep[@]}"); mw=$(median "${t_wc[@]}")
mb=$(echo "scale=1; $bytes / 1048576" | bc)

echo
echo "export: $export_file ($mb MB, $grep_count records), $runs runs each, interleaved"
echo "checker summary: $(tail -n1 "$data/check.err")"
printf '%-26s %8s s  %8s MB/s\n' "tovlin-check" "$mc" "$(echo "scale=0; $mb / $mc" | bc)"
printf '%-26s %8s s  %8s MB/s\n' "grep -c -x -F '\$\$\\r'" "$mg" "$(echo "scale=0; $mb / $mg" | bc)"
printf '%-26s %8s s  %8s MB/s\n' "wc -l" "$mw" "$(echo "scale=0; $mb / $mw" | bc)"
echo "ratio tovlin-check / grep:  $(echo "scale=3; $mc / $mg" | bc)   (at most 1.0; goal 0.5)"
echo "ratio tovlin-check / wc -l: $(echo "scale=3; $mc / $mw" | bc)"
echo "tovlin-check peak resident memory: $(( $(max "${rss[@]}") / 1024 )) MB (limit 32 MB)"

echo
"$build/bench/engine_bench" --benchmark_min_time=0.3

# Small hostile inputs: a 50 MB dict.dat that claims 2^32 - 1 empty entries
# (refused as damaged), a 20 MB kinds file of empty lines (one kind). Memory
# must stay within 4 x the input's size plus a constant.
hostile_dict=$data/hostile_dict.dat
blank_kinds=$data/blank_kinds.txt
[ -s "$hostile_dict" ] || { printf '\xff\xff\xff\xff'; head -c $((50 * 1048576 - 4)) /dev/zero; } >"$hostile_dict"
[ -s "$blank_kinds" ] || head -c $((20 * 1048576)) /dev/zero | tr '\0' '\n' >"$blank_kinds"
echo
for args in "--dict $hostile_dict" "--dict $dict --kinds $blank_kinds"; do
  s=$(now)
  # shellcheck disable=SC2086  # the arguments split on purpose
  /usr/bin/time -f %M -o "$data/rss.txt" "$build/tovlin-check" --quiet $args --report /dev/null examples/sample.txt \
    2>"$data/check.err" || true
  e=$(now)
  printf '%-60s %6s s  %6s MB peak  (%s)\n' "tovlin-check ${args//$data\//}" "$(echo "$e - $s" | bc)" \
    "$(( $(tail -n1 "$data/rss.txt") / 1024 ))" "$(head -n1 "$data/check.err")"
done

# The scan command in the real window on the same file and on one where every
# record is faulty, each against tovlin-check in the same run.
faulty_mb=${TOVLIN_FAULTY_MB:-512}
faulty_file=$data/export_${faulty_mb}mb_faulty.txt
if [ ! -s "$faulty_file" ]; then
  "$build/harness/tovlin-make-export" "$faulty_file" "$faulty_mb" --faulty-share 1.0
fi
cat "$faulty_file" >/dev/null
echo
echo "== the window's scan, inside the program (under Xvfb)"
in_xvfb "$build/bench/gui_bench" "$(realpath "$build/tovlin-check")" \
  "$(realpath "$dict")" "$(realpath "$export_file")" "$(realpath "$faulty_file")"

# The same as the user meets it: the real program started on each export,
# timed from outside until its closing message is on screen, minus its
# start-up, beside tovlin-check, bare and under openbox; the all-faulty scan
# again in a memory cgroup of 300 MB; and the review of a million errors
# (the detail dialog of the last row, Save).
million_file=$data/million.txt
if [ ! -s "$million_file" ]; then
  # Records of one kind ("Приказ" in 866) whose title names none.
  LC_ALL=C awk 'BEGIN {
    title = "\004\004\207\200\203"; end = "\004\004!!!"
    for (i = 0; i < 61; i++) { title = title "-"; end = end "-" }
    for (i = 0; i < 1000000; i++)
      printf "$0\r\n%d\r\n$5\r\n\217\340\250\252\240\247\r\n$18\r\n%s\r\n\216 \217\216\220\237\204\212\205\r\n%s\r\n$$\r\n", i, title, end
  }' >"$million_file"
fi
# A faulty record with one line of TOVLIN_LINE_MB (default 1024) in its
# title block, and one with it in its text.
line_mb=${TOVLIN_LINE_MB:-1024}
huge_line() {  # FILE TEXT-BEFORE TEXT-AFTER
  [ -s "$1" ] && return 0
  { printf '%b' "$2"; head -c $((line_mb << 20)) /dev/zero | tr '\0' x; printf '%b' "$3"; } >"$1"
}
# "Приказ" and the title markers in 866.
kind='\217\340\250\252\240\247'
start='\004\004\207\200\203'$(printf '%*s' 61 '' | tr ' ' -)
end='\004\004!!!'$(printf '%*s' 61 '' | tr ' ' -)
title_line=$data/line_${line_mb}mb_in_title.txt
text_line=$data/line_${line_mb}mb_in_text.txt
huge_line "$title_line" "\$0\r\n1\r\n\$5\r\n$kind\r\n\$18\r\n$start\r\n" "\r\n$end\r\n\$\$\r\n"
huge_line "$text_line" "\$0\r\n1\r\n\$5\r\n$kind\r\n\$18\r\n$start\r\nA\r\n$end\r\n" "\r\n\$\$\r\n"
ensure_packages "${SHOT_PACKAGES[@]}"
echo
echo "== the window's scan and review, from outside"
TOVLIN_CGROUP_MB=${TOVLIN_CGROUP_MB:-300} TOVLIN_REVIEW=$million_file \
  TOVLIN_ANSWERS="$title_line $text_line $export_file" \
  bash bench/outside.sh "$build" "$dict" "${TOVLIN_OUTSIDE_RUNS:-7}" "$export_file" "$faulty_file"

# The dictionary: an import of a million distinct kinds (about 19 MB) through
# tovlin-check --kinds, then the editor dialog with 100,000 entries and the
# same import through its "Из файла" button.
kinds_file=$data/kinds_1m.txt
if [ ! -s "$kinds_file" ]; then
  "$build/harness/tovlin-make-kinds" "$kinds_file" 1000000
fi
empty_dict=$data/empty_dict.dat
printf '\0\0\0\0' >"$empty_dict"
printf '$$\r\n' >"$data/one_record.txt"
kinds_bytes=$(stat -c %s "$kinds_file")
echo
echo "== the dictionary"
/usr/bin/time -f '%e %M' -o "$data/kinds_time.txt" \
  "$build/tovlin-check" --quiet --dict "$empty_dict" --kinds "$kinds_file" "$data/one_record.txt" 2>/dev/null || true
read -r kinds_s kinds_kb <"$data/kinds_time.txt"
echo "tovlin-check --kinds, 1,000,000 kinds ($(echo "scale=1; $kinds_bytes / 1048576" | bc) MB): $kinds_s s," \
  "peak resident memory $((kinds_kb / 1024)) MB = $(echo "scale=2; $kinds_kb * 1024 / $kinds_bytes" | bc) x the file" \
  "(goals: under 2 s, under 4 x)"
in_xvfb "$build/bench/dict_bench" "$(realpath "$kinds_file")"
