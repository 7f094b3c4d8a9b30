# bash completion for corvina-cli
_corvina_cli()
{
    local cur prev words cword
    _init_completion || return
    local commands="peers ls search get downloads start stop remove clear share check network ping info trust quit help"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --to | --comment | --password-file | --timeout) ((i++)) ;; # and its value
            -*) ;;
            *) command=${words[i]}; break ;;
        esac
    done
    case $prev in
        --to) _filedir -d; return ;;
        --password-file) _filedir; return ;;
        --comment | --timeout) return ;;
    esac
    if [[ $cur == -* ]]; then
        local options="--json --plain --no-header --timeout --help --version"
        case $command in
            get) options+=" --to --password --password-file --password-stdin --resume --no-clobber --detach" ;;
            share) options+=" --comment --password --password-file --password-stdin" ;;
            start) options+=" --over" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
        "") COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        share)
            if [[ $prev == share ]]; then
                COMPREPLY=($(compgen -W "list add remove comment password" -- "$cur"))
            else
                _filedir
            fi
            ;;
        help) [[ $prev == help ]] && COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        trust) [[ $prev == trust ]] && COMPREPLY=($(compgen -W "forget" -- "$cur")) ;;
        ls | get | check | ping)
            # Computer names come from other computers: they are data. No
            # word of them is ever expanded (compgen -W would run "$(...)"
            # in a name); each is compared as a plain prefix and offered
            # quoted for the command line.
            if [[ $prev == "$command" ]]; then
                local name
                COMPREPLY=()
                while IFS= read -r name; do
                    [[ -n $name && $name == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
                done < <(corvina-cli --plain --no-header peers 2>/dev/null | cut -f2)
            fi
            ;;
    esac
} && complete -F _corvina_cli corvina-cli
