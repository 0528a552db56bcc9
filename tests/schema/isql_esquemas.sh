#!/usr/bin/env bash
# Creates an empty WIN1252 database with isql and runs each schema script on it
# with -bail: any error fails the test.
set -euo pipefail
isql=$1
pasta_db=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/sped-isql-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
for esquema in erp-schema.sql access-schema.sql; do
  banco="$tmp/${esquema%.sql}.fdb"
  echo "create database '$banco' default character set WIN1252;" | "$isql" -q
  "$isql" -q -bail -i "$pasta_db/$esquema" "$banco"
  echo "$esquema: ok"
done
# The tables are there: count the user tables of the ERP schema.
tabelas=$(echo "select count(*) from RDB\$RELATIONS where coalesce(RDB\$SYSTEM_FLAG, 0) = 0;" |
  "$isql" -q "$tmp/erp-schema.fdb" | tr -d ' \n' | grep -o '[0-9]*$')
echo "tabelas: $tabelas"
[ "$tabelas" -eq 40 ]
