# Bash completion for restart-tool: its commands and their options, as the
# installed tool's own --help lists them, and file names everywhere else.

_restart_tool_words() {
  # The words of the "Subcommands:" or "Options:" list of `restart-tool ARGS --help`.
  local section=$1
  shift
  restart-tool "$@" --help 2>/dev/null | awk -v section="$section" '
    /^[A-Za-z].*:$/ { inside = ($0 == section ":"); next }
    inside && /^  [^ ]/ {
      n = split($1, names, ",")
      for (i = 1; i <= n; i++) print names[i]
    }'
}

_restart_tool() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local command="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -*) ;;
      *) command=${COMP_WORDS[i]}; break ;;
    esac
  done

  local IFS=$'\n'
  if [[ -z $command ]]; then
    if [[ $current == -* ]]; then
      COMPREPLY=($(compgen -W "$(_restart_tool_words Options)" -- "$current"))
    else
      COMPREPLY=($(compgen -W "$(_restart_tool_words Subcommands)" -- "$current"))
    fi
  elif [[ $current == -* ]]; then
    COMPREPLY=($(compgen -W "$(_restart_tool_words Options "$command")" -- "$current"))
  else
    COMPREPLY=($(compgen -f -- "$current"))
    compopt -o filenames 2>/dev/null
  fi
}

complete -F _restart_tool restart-tool
