#pragma once
// Incoming documents of the month (NOTAENT with ENTRADAMP or ENTRADAPROD
// lines): purchases of raw materials (with size rows), of goods for resale and
// of consumables, imports, returns of sales (issued by the company or by the
// customer), freight documents, electricity, water and gas bills, telecom
// bills, service documents; with instalments, cost centres and texts.
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Contexto.h"

namespace sped::demo {

class Entradas {
public:
    Entradas(Contexto& ctx, long long notas);
    void gerar();

private:
    struct Documento;
    struct Item;
    void compras(long long quantidade);
    void importacoes(long long quantidade);
    void devolucoes();
    void fretes();
    void utilidades();
    void outrosDocumentos(long long quantidade);
    Item itemMateria(const Documento& doc, const MateriaDemo& m);
    int numeroLivre(int filial, int fornec, const std::string& serie, int sugestao);
    int numeroProprio(FilialDemo& filial, int fornec, const std::string& serie);
    Dia dataNoPeriodo();
    void inserirDocumento(Documento& doc);
    void inserirItem(const Documento& doc, const Item& item, int numero, int seq);
    void inserirItemProduto(const Documento& doc, const Item& item, int numero, int seq);
    void notaPropria(const Documento& doc, bool cancelada);
    Contexto& ctx_;
    long long notas_;
    Insercao notaent_;
    Insercao entradamp_;
    Insercao entradaprod_;
    Insercao notasai_;
    Insercao titulos_;
    Insercao ccusto_;
    Insercao infCompl_;
    std::set<std::tuple<int, int, int, std::string>> chaves_;
    int proximoCentroCusto_ = 0;
};

}  // namespace sped::demo
