#!/usr/bin/env bash
# Search across three hosts: both others answer within the wait, and the
# asker's own files never appear.
source "$(dirname "$0")/harness.sh"
e2e_init
for n in 1 2 3; do
    e2e_host "$n" "PC-$n" office
    mkdir -p "$(e2e_dir "$n")/share"
    printf 'x' > "$(e2e_dir "$n")/share/report-$n.doc"
    printf 'y' > "$(e2e_dir "$n")/share/other-$n.txt"
    printf '[SHAREFILE]\n0=;%s;;;D\n' "$(e2e_dir "$n")/share" > "$(e2e_dir "$n")/program/Corvina.ini"
done
for n in 1 2 3; do e2e_start "$n" || exit 1; done

e2e_ctl 1 search 'report' >/dev/null
e2e_check "host 2 answers" e2e_wait 1 records "^report-2.doc	1	" 7
e2e_check "host 3 answers" e2e_wait 1 records "^report-3.doc	1	" 7
# The asker's own answer, were it taken, could come up to the end of the
# wait: judge only after it.
sleep 6.5
only_the_others() {
    local names
    names=$(e2e_ctl 1 records | cut -f1 | sort | tr '\n' ' ')
    [ "$names" = "report-2.doc report-3.doc " ]
}
e2e_check "nothing else, and not the asker's own" only_the_others
e2e_check "the tree lists owner PC-2" e2e_wait 1 tree '^  PC-2 1$' 1
e2e_check "the tree lists owner PC-3" e2e_wait 1 tree '^  PC-3 1$' 1

# A query matching an owner's name returns all its files.
e2e_ctl 2 search 'pc-3' >/dev/null
e2e_check "the owner's name finds all of its files" e2e_wait 2 count '^2$' 7
owner_only() { [ "$(e2e_ctl 2 records | cut -f5 | sort -u)" = "PC-3" ]; }
e2e_check "and only that owner's" owner_only

e2e_ctl 3 search '*.*' >/dev/null
e2e_check "a query of wildcards only is refused" \
    e2e_wait 3 messages '^모든 파일\(\*\.\*\)은 검색할 수 없습니다$' 5
e2e_finish
