#pragma once
// A date-time value with month arithmetic: the default period, the inventory
// month and month-boundary tests.
#include "support/DataHora.h"

namespace sped {

// The local date and time now, as a naive value like the ERP's.
DataHora AgoraLocal();

class TData {
public:
    explicit TData(DataHora data) : data_(data) {}

    // Move by whole months; a day missing in the target month becomes that
    // month's last day (31 January + 1 = 28/29 February). The time stays.
    TData& AdicionarMeses(int n);
    TData& SubtrairMeses(int n) { return AdicionarMeses(-n); }

    int Ano() const;
    int Mes() const;
    int DiasNoMes() const;
    // The first day of the held month at 00:00:00.000.
    DataHora PrimeiroDia() const;
    // The last day of the held month at 23:59:59.999.
    DataHora UltimoDia() const;

    DataHora Data() const { return data_; }
    void DefinirData(DataHora data) { data_ = data; }

private:
    std::chrono::year_month_day Dia() const;

    DataHora data_;
};

}  // namespace sped
