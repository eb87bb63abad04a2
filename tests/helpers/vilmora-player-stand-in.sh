#!/bin/sh
# Stand-in for the show player in the tests' program folder
# (build/tests/resources/vilmora/Vilmora-Player links here): the tests deploy
# it and start it as the program does, without opening a full-screen show. It
# accepts the show index it is given and ends at once.
echo "$(basename "$0"): stand-in for the show player built from apps/vilmora-player." >&2
exit 0
