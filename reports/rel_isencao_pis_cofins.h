#pragma once
// "Isenção de Pis/Cofins": item by item, the part of each sale, return and coupon of a period that the
// computer-goods rule exempted from PIS/COFINS, beside the value and the stored COFINS base, so that a
// difference shows an item whose taxes do not match its exemption. The twin reads the what-if quantities
// of the months the exemption was suspended.
//
// On the units named by the switch IsencaoCupomRevenda of [Interruptores] in ZORB_INSTALACAO.INI, a
// coupon of a reselling customer is not exempt either.
#include <QDate>
#include <QStringList>

// The tree's reports: the period (the last 30 days by default), then the listing window. The twin takes
// only periods from 1 January 2016 to 31 May 2018 ("Período inválido.").
void RelIsencaoPisCofins();
void RelIsencaoPisCofinsSimulado();

// The listing of the period, company header included.
QStringList MontaRelIsencaoPisCofins(QDate inicio, QDate fim, bool simulado);
