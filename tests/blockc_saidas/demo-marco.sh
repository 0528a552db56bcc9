#!/usr/bin/env bash
# The demo company's March 2024 run writes Block C with data, Block M with
# the contribution lines and revenues without contribution its lines feed,
# Block P and the 1011 rows when asked for, and the file's frames and counts
# agree: each block's closing count is its number of
# lines, every 9900 count is the number of lines of its code, 9999 the total.
#   demo-marco.sh SPED_EFD DEMO_DATABASE
# DEMO_DATABASE: the demo company made with --notas 400 --seed 11 --periodo 2024-03.
set -euo pipefail
sped=$1
demo=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/sped-demo-marco.XXXXXX")
trap 'rm -rf "$work"' EXIT

cp "$demo" "$work/demo.fdb"
set +e
"$sped" generate --database "$work/demo.fdb" --filial 1 --periodo 2024-03 --saida "$work/saida" \
    --parametros "$work/parametros.json" --set INCID_TRIB=1 --set IND_REG_CUM=9 --set TIPO_ESCRITURACAO=0 \
    --set TIPO_CONTRIB=1 --set APROP_CRED=1 --set GERAR_REG_P=S --set REG_1011_SEM_ICMS_BC_PISCOFINS=S \
    --set REG_1011_CFOP_SAIDA=5101,6101 --set GERAR_REG_1010=S --set NUM_PROCESSO_REG_1010=50012345620174036100 \
    --set IND_NAT_ACAO_REG_1010=02 --relatorio "$work/erros.txt" >"$work/saida.out" 2>&1
status=$?
set -e
[ "$status" -eq 0 ] || [ "$status" -eq 3 ] || { cat "$work/saida.out"; exit 1; }
arquivo="$work/saida/SPED_EFD_2024_03.TXT"

tr -d '\r' <"$arquivo" | awk -F'|' '
    { n++; cod = $2; qtd[cod]++; bloco = substr(cod, 1, 1); linhas[bloco]++
      if (cod ~ /990$/ && cod != "9990") fecho[bloco] = $3
      if (cod == "9990") fecho["9"] = $3
      if (cod == "9900") declarado[$3] = $4
      if (cod == "9999") total = $3
      if (cod == "C001") movC = $3
      if (cod == "M001") movM = $3 }
    END {
      erro = 0
      if (movC != "0") { print "C001 sem movimento"; erro = 1 }
      if (movM != "0") { print "M001 sem movimento"; erro = 1 }
      split("C010 C100 C170 C110 0150 0200 M210 M610 M400 M410 P001 P100 1011", exigidos, " ")
      for (i in exigidos) if (qtd[exigidos[i]] == 0) { print "sem " exigidos[i]; erro = 1 }
      for (b in fecho) if (fecho[b] != linhas[b]) {
        print "bloco " b ": fecho " fecho[b] " para " linhas[b] " linhas"; erro = 1 }
      for (c in qtd) if (c != "9999" && declarado[c] != qtd[c]) {
        print "9900 de " c ": " declarado[c] " para " qtd[c]; erro = 1 }
      if (total != n) { print "9999: " total " para " n; erro = 1 }
      printf "C100 %d, C170 %d, C110 %d, %d linhas\n", qtd["C100"], qtd["C170"], qtd["C110"], n
      exit erro }'
