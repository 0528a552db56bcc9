#pragma once
// The checkers the layout check hands each line to, each in its own unit with
// its own state (see VerificacaoEfd.h for what they share).
#include <memory>

#include "framework/VerificacaoEfd.h"

namespace sped {

// Structure and Block 9: the first and last registers, registers the layout
// does not know, block order and frames, the parent open at each register's
// level, how often a register may occur, the field count of the version,
// IND_MOV, the x990 counts, the 9900/9990/9999 counts, the blocks and
// registers every file has, COD_VER against the period.
std::unique_ptr<TVerificadorEfd> NovoVerificadorEstrutura();

// Each field's shape: required fields, numbers (non-negative, the comma, the
// declared decimals and digits), dates that exist and not after the period,
// exact and maximum lengths, CNPJ/CPF check digits, states, municipality
// codes. `soLinha`: a line on its own, without a file's period.
std::unique_ptr<TVerificadorEfd> NovoVerificadorCampos(bool soLinha);

// The codes a line names (COD_PART, COD_ITEM, UNID, COD_NAT, COD_INF in the
// establishment's part of Block 0, COD_CTA in the file), and the
// establishment of each C010/D010/P010.
std::unique_ptr<TVerificadorEfd> NovoVerificadorReferencias();

// The content rules of the data (layout/tabelas-oficiais.json and
// layout/regras-conteudo.json): allowed codes, required, empty, zero and
// positive fields, conditional values, formulas, base x rate, sums over
// children, required children, registers a file may not have, keys that may
// not repeat, the dates and access keys of the documents.
std::unique_ptr<TVerificadorEfd> NovoVerificadorConteudo();

// Content rules that read several registers in ways of their own: the period
// of 0000 and its name, municipality against state, the head office's 0140,
// 0145 against Block P, participants' CNPJ/CPF, imports without C120, CFOP
// against the operation, the 0111 apportionment, P200's period, 1011's
// register.
std::unique_ptr<TVerificadorEfd> NovoVerificadorCruzamentos();

// Block M against the documents and against its own detail lines: M200/M600
// against M210/M610, credits in the documents against M100/M105 and
// M500/M505, contributions against M210/M610, revenues without contribution
// against M400/M800, the credit codes of the 0110 regime.
std::unique_ptr<TVerificadorEfd> NovoVerificadorTotais();

}  // namespace sped
