#!/usr/bin/env bash
# The demo company's March 2024 run over all its establishments writes Block D
# with data and the C500 families under their establishment's C010: in each
# establishment's part of Block C (and of Block D) the consolidated bills
# (C5xx, D5xx) come after every other family and nothing else follows them
# before the next C010 (D010). The file's frames and counts agree: each
# block's closing count is its number of lines, every 9900 count is the number
# of lines of its code, 9999 the total.
#   demo-marco.sh SPED_EFD DEMO_DATABASE
# DEMO_DATABASE: the demo company made with --notas 400 --seed 12 --periodo 2024-03.
set -euo pipefail
sped=$1
demo=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/sped-demo-docs.XXXXXX")
trap 'rm -rf "$work"' EXIT

cp "$demo" "$work/demo.fdb"
set +e
"$sped" generate --database "$work/demo.fdb" --filial 1 --periodo 2024-03 --saida "$work/saida" \
    --parametros "$work/parametros.json" --set INCID_TRIB=1 --set IND_REG_CUM=9 --set TIPO_ESCRITURACAO=0 \
    --set TIPO_CONTRIB=1 --set APROP_CRED=1 --set FILIAL_2=2 --set FILIAL_3=3 \
    --relatorio "$work/erros.txt" >"$work/saida.out" 2>&1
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
      if (cod == "D001") movD = $3
      # The hierarchy of the establishment parts of Blocks C and D.
      if (cod == "C010" || cod == "D010") { estab[bloco] = $3; consolidado[bloco] = 0; next }
      if ((bloco == "C" || bloco == "D") && cod !~ /^.(001|990)$/) {
        if (estab[bloco] == "") { print cod " na linha " n " sem " bloco "010"; erro = 1 }
        if (substr(cod, 2, 1) == "5") consolidado[bloco] = 1
        else if (consolidado[bloco]) { print cod " na linha " n " depois das contas de consumo"; erro = 1 }
      }
    }
    END {
      if (movC != "0") { print "C001 sem movimento"; erro = 1 }
      if (movD != "0") { print "D001 sem movimento"; erro = 1 }
      split("C010 C100 C500 C501 C505 D010 D100 D101 D105 D500 D501 D505", exigidos, " ")
      for (i in exigidos) if (qtd[exigidos[i]] == 0) { print "sem " exigidos[i]; erro = 1 }
      if (qtd["C010"] < 2 || qtd["D010"] < 2) { print "esperadas ao menos duas filiais em C e D"; erro = 1 }
      for (b in fecho) if (fecho[b] != linhas[b]) {
        print "bloco " b ": fecho " fecho[b] " para " linhas[b] " linhas"; erro = 1 }
      for (c in qtd) if (c != "9999" && declarado[c] != qtd[c]) {
        print "9900 de " c ": " declarado[c] " para " qtd[c]; erro = 1 }
      if (total != n) { print "9999: " total " para " n; erro = 1 }
      printf "C010 %d, C500 %d, D010 %d, D100 %d, D500 %d, %d linhas\n", qtd["C010"], qtd["C500"], qtd["D010"],
             qtd["D100"], qtd["D500"], n
      exit erro }'
