#!/usr/bin/env bash
# Installs what building and testing the suite needs, only when it is missing.
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg -s "$1" >/dev/null 2>&1; }

have_cmd g++ || need+=(g++)
have_cmd cmake || need+=(cmake)
have_cmd make || need+=(make)
have_pkg libgtest-dev || need+=(libgtest-dev)
if [ "${1:-}" = "--test" ]; then
    have_cmd tmux || need+=(tmux)
    have_cmd arj || need+=(arj)
    have_cmd arc || need+=(arc)
    have_cmd zip || need+=(zip)
    have_cmd unzip || need+=(unzip)
    have_cmd zsh || need+=(zsh)
fi

if [ ${#need[@]} -gt 0 ]; then
    echo "Installing: ${need[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
