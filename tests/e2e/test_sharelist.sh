#!/usr/bin/env bash
# Share lists across real hosts: host 2 lists host 1's shares (a folder of
# 2,000 files and two file entries) byte for byte; a host that shares nothing
# answers so; a host that is down leaves the time-out message and empty views.
source "$(dirname "$0")/harness.sh"
e2e_init
e2e_host 1 PC-ONE office
e2e_host 2 PC-TWO office
e2e_host 3 PC-THREE office

share=$(e2e_dir 1)/share
mkdir -p "$share/many/sub" "$share/docs"
for i in $(seq -w 0 1999); do
    printf '%s' "$i" > "$share/many/f$i.txt"
done
echo nested > "$share/many/sub/not-shared.txt"
printf '0123456789' > "$share/docs/a.txt"
printf 'x' > "$share/docs/보고서.hwp"
cat > "$(e2e_dir 1)/program/Corvina.ini" <<INI
[SHAREFILE]
0=$share/docs/;a.txt;;weekly report;F
1=;$share/many;;;D
2=$share/docs/;보고서.hwp;;;F
INI

for n in 1 2 3; do e2e_start "$n" || exit 1; done
for n in 1 2 3; do e2e_ctl "$n" announce >/dev/null; done
one=$(e2e_ip 1)
e2e_check "host 2 hears host 1" e2e_wait 2 peers "	$one\$" 10
e2e_check "host 1 hears hosts 2 and 3" e2e_wait 1 peers "PC-THREE" 10

# What host 2 must hold: every record exactly as host 1 announces it.
wire_dir() { printf 'Z:%s\\' "$(printf '%s' "$1" | tr '/' '\\')"; }
expected=$(mktemp)
{
    printf 'a.txt\t10\tweekly report\t%s\tPC-ONE\t%s\t\n' "$(wire_dir "$share/docs")" "$one"
    printf '보고서.hwp\t1\t\t%s\tPC-ONE\t%s\t\n' "$(wire_dir "$share/docs")" "$one"
    for i in $(seq -w 0 1999); do
        printf 'f%s.txt\t%s\t\t%s\tPC-ONE\t%s\t\n' "$i" "${#i}" "$(wire_dir "$share/many")" "$one"
    done
} | sort > "$expected"

e2e_ctl 2 list "$one" >/dev/null
# About 30 datagrams, 1.5 s apart.
e2e_check "host 2 takes in all 2,002 records" e2e_wait 2 count '^2002$' 90
holds_exactly() {
    diff <(e2e_ctl 2 records | sort) "$expected" >/dev/null
}
e2e_check "host 2 holds exactly host 1's records" holds_exactly
e2e_check "host 2's tree shows the two shared folders" \
    e2e_wait 2 tree '^ +many 5$' 1

# Host 2 shares nothing.
e2e_ctl 1 list "$(e2e_ip 2)" >/dev/null
e2e_check "a host without shares answers so, on the page" \
    e2e_wait 1 outcome '^공개한 파일이 하나도 없습니다$' 10
only_root() { [ "$(e2e_ctl 1 tree)" = "전체 0" ]; }
e2e_check "the tree keeps only its root" only_root

# Host 3 goes down after it was heard.
kill "${E2E_PIDS[2]}"
sleep 0.5
e2e_ctl 1 list "$(e2e_ip 3)" >/dev/null
e2e_check "a host that is down is told as not answering, on the page" \
    e2e_wait 1 outcome '^응답이 없습니다: ' 12
no_boxes() { [ -z "$(e2e_ctl 1 messages)" ]; }
e2e_check "and no box said any of it" no_boxes
views_empty() { [ -z "$(e2e_ctl 1 tree)" ] && [ -z "$(e2e_ctl 1 records)" ]; }
e2e_check "and empty views" views_empty
rm -f "$expected"
e2e_finish
