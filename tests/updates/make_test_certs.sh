#!/usr/bin/env bash
# Writes a throwaway CA, a server certificate for 127.0.0.1 that it signs, and a
# self-signed "rogue" certificate for the same address into the folder given.
# The address is named twice: as an IP entry (what curl and OpenSSL match for an IP host) and
# as a DNS entry, since Wine's certificate policy matches DNS entries only.
set -euo pipefail
dir="$1"
mkdir -p "$dir"
cd "$dir"

ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
leaf_ext=$'subjectAltName=IP:127.0.0.1,DNS:127.0.0.1\nbasicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth'
printf '%s\n' "$leaf_ext" > leaf.ext

openssl req -x509 "${ec[@]}" -keyout ca.key -out ca.pem -days 2 -subj "/CN=Tamlo Test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

openssl req "${ec[@]}" -keyout server.key -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -set_serial "0x$(openssl rand -hex 8)" \
    -days 2 -extfile leaf.ext -out server.pem 2>/dev/null

# Same name and address, but signed by nobody the test trusts.
openssl req -x509 "${ec[@]}" -keyout rogue.key -out rogue.pem -days 2 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1,DNS:127.0.0.1" -addext "basicConstraints=critical,CA:FALSE" 2>/dev/null
