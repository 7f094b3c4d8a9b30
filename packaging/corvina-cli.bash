# bash completion for corvina-cli
_corvina_cli()
{
    local cur prev words cword
    _init_completion || return
    local commands="peers ls search get downloads start stop share check"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            -*) ;;
            *) command=${words[i]}; break ;;
        esac
    done
    case $prev in
        --to) _filedir -d; return ;;
        --comment) return ;;
    esac
    if [[ $cur == -* ]]; then
        local options="--json --help --version"
        case $command in
            get) options+=" --to --password --resume" ;;
            share) options+=" --comment --password" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
        "") COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        share)
            if [[ $prev == share ]]; then
                COMPREPLY=($(compgen -W "list add remove" -- "$cur"))
            else
                _filedir
            fi
            ;;
        ls | get | check)
            if [[ $prev == "$command" ]]; then
                local peers
                peers=$(corvina-cli peers 2>/dev/null | tail -n +2 | awk '{ print $2 }')
                COMPREPLY=($(compgen -W "$peers" -- "$cur"))
            fi
            ;;
    esac
} && complete -F _corvina_cli corvina-cli
