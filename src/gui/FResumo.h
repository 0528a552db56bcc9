#pragma once
// The month's summary in the window: per tax what is due, the credits and
// the revenue by tax situation, a table per establishment and a bar chart of
// the establishments' contribution and credits. What the accountant
// reconciles with the payment slips before filing.
#include <QDialog>
#include <QWidget>

#include "app/ResumoEfd.h"

class QLabel;
class QTableWidget;

namespace sped::gui {

// Bars painted per establishment: PIS, COFINS, credit of PIS, credit of COFINS.
class TGraficoEstabelecimentos : public QWidget {
    Q_OBJECT
public:
    explicit TGraficoEstabelecimentos(QWidget* pai);
    void Mostrar(const TResumoEfd& resumo);
    QSize sizeHint() const override { return {560, 220}; }

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    std::vector<TResumoEstabelecimento> estabelecimentos_;
};

class TfrmResumo : public QDialog {
    Q_OBJECT
public:
    TfrmResumo(QWidget* pai, const TResumoEfd& resumo);
    void Mostrar(const TResumoEfd& resumo);

    QTableWidget* tributos() const { return tributos_; }
    QTableWidget* estabelecimentos() const { return estabelecimentos_; }

private:
    QTableWidget* tributos_;
    QTableWidget* estabelecimentos_;
    TGraficoEstabelecimentos* grafico_;
    QLabel* titulo_;
};

}  // namespace sped::gui
