# Shared by scripts/run and scripts/test: package installation and the build.
# shellcheck shell=bash

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi

# Packages the program needs to build and run. libjack-jackd2-dev and jackd2 are named in the same
# command as librtmidi-dev, or apt picks JACK1's libraries for RtMidi and jackd2 removes them later.
CALDERA_BUILD_PACKAGES=(cmake g++ make pkg-config libgtest-dev libgmock-dev qt6-base-dev
                        librtmidi-dev libjack-jackd2-dev jackd2)
# What the tests use besides: the validators of the desktop entry and the AppStream file.
CALDERA_TEST_PACKAGES=(desktop-file-utils appstream)
# What `cpack -G DEB` needs: dpkg-shlibdeps computes the dependencies, file and strip find and
# strip the binaries.
CALDERA_PACKAGE_TOOLS=(dpkg-dev file binutils)

# Installs whatever of the named packages is missing, with one apt-get call.
caldera_install_missing()
{
    local missing=() p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "caldera: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -qq
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures and builds into the folder $1 with the extra CMake arguments that follow.
caldera_build()
{
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}
