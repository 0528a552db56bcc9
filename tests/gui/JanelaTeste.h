#pragma once
// The main window over a small company with two establishments, with the
// helpers the window tests share: controls found by name, lists chosen by
// code, a run prepared for March 2024.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <filesystem>
#include <memory>
#include <vector>

#include "EmpresaJanela.h"
#include "Fixture.h"
#include "MensagensGravadas.h"
#include "gui/FPrinc.h"

namespace sped::gui {

class JanelaTeste : public ::testing::Test {
protected:
    void SetUp() override {
        test::CriarEmpresaMinima(banco_);
        teste::CriarSegundaFilial(banco_);
        dm_ = teste::AbrirContexto(banco_);
        AbrirJanela();
    }

    // A new window over the same context (as after a restart).
    virtual void AbrirJanela() {
        janela_ = std::make_unique<TfrmSped>(*dm_, mensagens_);
        janela_->DefinirImpressaoErros([this](TdmPrinc&) { ++relatorios_; });
        janela_->DefinirAbridor([this](const std::filesystem::path& p) { abertos_.push_back(p); });
    }

    template <class W>
    W* Controle(QObject* dono, const char16_t* nome) {
        W* w = dono->findChild<W*>(QString::fromUtf16(nome));
        if (!w) ADD_FAILURE() << "controle ausente: " << QString::fromUtf16(nome).toStdString();
        return w;
    }
    template <class W>
    W* Controle(const char16_t* nome) {
        return Controle<W>(janela_.get(), nome);
    }

    void Escolher(const char16_t* lista, const QString& codigo) {
        auto* c = Controle<QComboBox>(lista);
        const int i = c->findData(codigo);
        ASSERT_GE(i, 0) << codigo.toStdString();
        c->setCurrentIndex(i);
    }

    // Everything a run needs, March 2024, into `pasta`.
    void PrepararExecucao(const std::filesystem::path& pasta) {
        using namespace Qt::StringLiterals;
        auto* filial = Controle<QComboBox>(u"cbNomeFil");
        filial->setCurrentIndex(filial->findData(1));
        Escolher(u"cbTipoEscrituracao", u"0"_s);
        Escolher(u"cbIncidTrib", u"1"_s);
        Escolher(u"cbIndRegCum", u"9"_s);
        Escolher(u"cbAPropCred", u"1"_s);
        Controle<QLineEdit>(u"edDiretorio")->setText(QString::fromStdString(pasta.string()));
    }

    void Teclar(QWidget* w, Qt::Key tecla, const QString& texto) {
        QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
        QApplication::sendEvent(w, &evento);
    }

    test::BancoTeste banco_;
    std::unique_ptr<TdmPrinc> dm_;
    teste::TMensagensGravadas mensagens_;
    std::unique_ptr<TfrmSped> janela_;
    int relatorios_ = 0;
    std::vector<std::filesystem::path> abertos_;
};

}  // namespace sped::gui
