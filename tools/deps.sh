#!/bin/sh
# Installs the Debian packages that building and testing Korvantel needs, when they are missing.
# As root it installs them; otherwise it prints the apt-get line to run.
set -e
need=""
for pkg in cmake g++ make pkg-config libncurses-dev libgtest-dev libbenchmark-dev libpcap-dev tmux; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need="$need $pkg"
done
[ -z "$need" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq $need >/dev/null
else
  echo "Korvantel needs these Debian packages:$need" >&2
  echo "Install them with:  sudo apt-get install -y$need" >&2
  exit 1
fi
