#pragma once
// The billing, coupon, production and note-check reports of the navigation tree, under the names its
// items call them.
void RegistraRelatoriosOperacoes();
