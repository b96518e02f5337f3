# SPDX-License-Identifier: MIT
# bash completion for welkor-zidav-ctl: commands, their options, block names and field values.

_welkor_zidav_ctl() {
    local cur prev words cword
    _init_completion -s || return

    local commands="list info sn read values write detect calibrate-north backup restore doctor"
    local global="--json --device --simulate --sim-faults --trace --trace-file --replay --fixed-wait
                  --help --version"
    local sensors="none sht15 dallas sht3x tmp112 co2 mpl3115a2"

    # Values of the option just typed.
    case $prev in
        --device)
            COMPREPLY=($(compgen -W "$(compgen -G '/dev/hidraw*')" -- "$cur"))
            return ;;
        --sim-faults)
            COMPREPLY=($(compgen -W "late noreply split garbage badcount wronglength errorack unplug" -- "$cur"))
            return ;;
        --word)
            COMPREPLY=($(compgen -W "8N1 8E1 8O1 8N2 8E2 8O2" -- "$cur"))
            return ;;
        --protocol)
            COMPREPLY=($(compgen -W "quelto modbus" -- "$cur"))
            return ;;
        --type-a | --type-b)
            COMPREPLY=($(compgen -W "$sensors" -- "$cur"))
            return ;;
        --type-c)
            COMPREPLY=($(compgen -W "none davis" -- "$cur"))
            return ;;
        --file)
            _filedir json
            return ;;
        --trace-file | --replay)
            _filedir trace
            return ;;
        --address | --baudrate | --timeout | --termination | --north | --name-a | --name-b | \
            --name-c | --count | --interval)
            return ;;
    esac
    [[ $cur == --*=* ]] && return

    # The command is the first word that is neither an option nor an option's value.
    local i command="" positional=0
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --device | --sim-faults | --trace-file | --replay | --word | --protocol | --type-a | --type-b | --type-c | \
                --file | --address | --baudrate | --timeout | --termination | --north | \
                --name-a | --name-b | --name-c | --count | --interval)
                ((i++)) ;;
            -*) ;;
            *)
                if [[ -z $command ]]; then
                    command=${words[i]}
                else
                    ((positional++))
                fi ;;
        esac
    done

    local options=""
    case $command in
        values) options="--watch --count --interval --csv" ;;
        write)
            options="--address --baudrate --word --protocol --timeout --termination --type-a
                     --name-a --type-b --name-b --type-c --name-c --north --file" ;;
        restore) options="--dry-run --force" ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$global $options" -- "$cur"))
        return
    fi
    case $command in
        "") COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        read) ((positional == 0)) && COMPREPLY=($(compgen -W "comm a b c all" -- "$cur")) ;;
        detect) ((positional == 0)) && COMPREPLY=($(compgen -W "a b" -- "$cur")) ;;
        backup | restore) ((positional == 0)) && _filedir json ;;
    esac
} &&
    complete -F _welkor_zidav_ctl welkor-zidav-ctl
