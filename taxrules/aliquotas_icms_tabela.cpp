// The dated ICMS internal rates of each state as data, each beside its act. Rules: "geral" the rate of
// goods without a rate of their own; "fcp" the poverty fund's points charged on top of it on goods in
// general; "fcp-lista" the fund's points on the goods its act lists by kind (a product's registry says it);
// "reduzida" and "lista..." the reduced loads of the states' NCM lists (ncm_excecoes.h, core/ncmestados.h);
// "ppb" goods made under the basic production process; "mercadoria-..." a state's own rate of the goods
// its law lists by kind, which a product's registry names by the rate's printer code (mat_st_cf); "fator-difal" Ceará's share of the DIFAL base;
// "mva-antecipacao-parcial" the margin of Sergipe's partial anticipation; "credito-fixo-informatica" the flat
// credit on the base of Bahia's computer-goods benefit, until it took the item's own ICMS; "difal-base-dupla"
// 1 from the day a state's law grosses the DIFAL's base up by its own rate (taxrules/difal.h), a state
// without one taking the agreements' single base; "difal-adquirente" how a state works out the difference
// a contributor of its own owes on its purchases for use, consumption or fixed assets (none for a state
// whose rule is not entered); "simples-credito-maximo" the highest ICMS share of a
// Simples Nacional supplier's rate. The rows of "BR" are the Union's: the interstate rates (imported goods'
// own among them) and the destination's share of the DIFAL.
#include "taxrules/tabela_aliquotas.h"

namespace {

// clang-format off
const LinhaTabelaAliquotas Linhas[] = {
    // Between states, and the destination's share of a sale to a final consumer of another state.
    {"BR", "interestadual", {}, 12, "Resolução do Senado Federal 22/1989, art. 1º"},
    {"BR", "interestadual-sul-sudeste", {}, 7, "Resolução do Senado Federal 22/1989, art. 1º, parágrafo único, II"},
    {"BR", "interestadual-importado", {2013, 1, 1}, 4, "Resolução do Senado Federal 13/2012, art. 1º: bens importados não industrializados no País ou com conteúdo de importação acima de 40 %, a partir de 01/01/2013"},
    // 1 while the handling at the port of arrival (capatazia) is part of an import's customs value.
    {"BR", "capatazia-valor-aduaneiro", {}, 1, "Decreto 6.759/2009 (Regulamento Aduaneiro), art. 77, II, na redação original: os gastos de carga, descarga e manuseio até o porto de descarga, a capatazia incluída, integram o valor aduaneiro"},
    {"BR", "capatazia-valor-aduaneiro", {2022, 6, 8}, 0, "Decreto 11.090/2022, de 07/06/2022 (DOU de 08/06/2022): o art. 77, II, do Regulamento Aduaneiro só inclui os gastos até o porto de descarga, não os havidos depois da chegada (capatazia)"},
    // The highest ICMS share a Simples Nacional supplier's rate holds: the most its document lets a buyer credit.
    {"BR", "simples-credito-maximo", {}, 3.95, "Lei Complementar 123/2006, art. 23, § 1º, e Anexos I e II (redação original e da LC 139/2011): parcela do ICMS de 3,95 % na maior faixa de receita bruta"},
    {"BR", "simples-credito-maximo", {2018, 1, 1}, 3.978125, "Lei Complementar 123/2006, art. 18, § 1º-A, e Anexo I na redação da LC 155/2016, a partir de 01/01/2018: 5ª faixa até R$ 3.600.000,00, alíquota de 14,30 % menos R$ 87.300,00, efetiva de 11,875 %, da qual 33,50 % de ICMS (a 6ª faixa recolhe o ICMS fora do Simples; a 5ª faixa do Anexo II, 14,70 % menos R$ 85.500,00 com 32 % de ICMS, dá 3,944 %)"},
    // 1 from the EFD ICMS/IPI layout of 2012: the access key of an electronic document in C100 whatever its
    // situation but the unused number.
    {"BR", "efd-leiaute-2012", {}, 0, "Ato COTEPE/ICMS 9/2008, leiaute anterior a 2012: chave só nos documentos regulares"},
    {"BR", "efd-leiaute-2012", {2012, 1, 1}, 1, "Ato COTEPE/ICMS 9/2008 (leiaute 2012, Guia Prático EFD-ICMS/IPI cap. II, seção 1, alterações de leiaute 2012), a partir de 01/01/2012: C100 campo 09 CHV_NFE em todo documento eletrônico, exceto a numeração inutilizada (COD_SIT 05)"},
    // 1 from January 2019, when block K's stock balances (K200, K280) reached the industrial establishments
    // outside the complete book's groups and the wholesalers.
    {"BR", "efd-bloco-k-segundo-prazo", {}, 0, "Ajuste SINIEF 2/2009, cláusula terceira, § 7º: o bloco K só dos grupos e faturamentos de cada prazo"},
    {"BR", "efd-bloco-k-segundo-prazo", {2018, 1, 1}, 1, "Ajuste SINIEF 2/2009, cláusula terceira, § 7º, II (Ajuste SINIEF 25/2016): a partir de 01/01/2018, o bloco K dos estabelecimentos industriais de faturamento anual igual ou superior a R$ 78.000.000,00"},
    {"BR", "efd-bloco-k-saldos", {}, 0, "Ajuste SINIEF 2/2009, cláusula terceira, § 7º: o bloco K só dos grupos e faturamentos de cada prazo"},
    {"BR", "efd-bloco-k-saldos", {2019, 1, 1}, 1, "Ajuste SINIEF 2/2009, cláusula terceira, § 7º, III (Ajuste SINIEF 25/2016): a partir de 01/01/2019, o bloco K restrito aos saldos de estoque (K200 e K280) dos demais estabelecimentos industriais e dos atacadistas das divisões 46.2 a 46.9 da CNAE"},
    // 1 from the 2023 layout: register K010 states the book kept, and the simplified one may be chosen.
    {"BR", "efd-bloco-k-k010", {}, 0, "Ajuste SINIEF 2/2009, cláusula terceira, § 7º: escrituração completa do bloco K, sem registro K010"},
    {"BR", "efd-bloco-k-k010", {2023, 1, 1}, 1, "Ajuste SINIEF 2/2009, cláusula terceira, § 13 (Ajuste SINIEF 25/2022; Lei 13.874/2019, art. 16, parágrafo único), Guia Prático EFD-ICMS/IPI 3.1.1: a partir de 01/01/2023, registro K010 com o leiaute simplificado, completo ou restrito aos saldos de estoque"},
    // 1 from the layouts that grew C500 with the electronic bill's fields: those of 2020 (NF3e), then of 2023.
    {"BR", "efd-c500-campos-nf3e", {}, 0, "Ato COTEPE/ICMS 44/2018, C500 até o campo 27"},
    {"BR", "efd-c500-campos-nf3e", {2020, 1, 1}, 1, "Ato COTEPE/ICMS 44/2018 e alterações (Ajuste SINIEF 1/2019, NF3e), Guia Prático EFD-ICMS/IPI, alterações de leiaute 2020: C500 campos 28 a 33, a partir de 01/01/2020"},
    {"BR", "efd-c500-campos-2023", {}, 0, "Ato COTEPE/ICMS 44/2018, C500 até o campo 33"},
    {"BR", "efd-c500-campos-2023", {2023, 1, 1}, 1, "Ato COTEPE/ICMS 44/2018 e alterações, Guia Prático EFD-ICMS/IPI, alterações de leiaute 2023: C500 campos 34 a 40, a partir de 01/01/2023"},
    // 1 from the day Bahia's regulation of 2012 came into force in place of the one of 1997.
    {"BA", "ricms-2012", {}, 0, "Decreto 6.284/1997 (RICMS/BA de 1997)"},
    {"BA", "ricms-2012", {2012, 4, 1}, 1, "Decreto 13.780/2012 (RICMS/BA de 2012), art. 2º: em vigor a partir de 01/04/2012, revogado o Decreto 6.284/1997"},
    // 1 from July 2012, when the EFD ICMS/IPI's C100 IND_PGTO took "2" (others) in place of "9" (no payment).
    {"BR", "efd-c191", {}, 0, "Ato COTEPE/ICMS 9/2008 e alterações até o leiaute 012 (Guia Prático EFD-ICMS/IPI 2.0.22): sem registro C191"},
    {"BR", "efd-c191", {2019, 1, 1}, 1, "Ato COTEPE/ICMS 44/2018 (DOU de 08/08/2018), leiaute 013 e Guia Prático EFD-ICMS/IPI 3.0, alterações de leiaute 2019, a partir de 01/01/2019: registro C191, o Fundo de Combate à Pobreza de cada C190 da NF-e"},
    {"BR", "efd-icms-ind-pgto-outros", {}, 0, "Ato COTEPE/ICMS 9/2008, Guia Prático EFD-ICMS/IPI, C100 campo 13, até 30/06/2012: 0 à vista, 1 a prazo, 9 sem pagamento"},
    {"BR", "efd-icms-ind-pgto-outros", {2012, 7, 1}, 1, "Ato COTEPE/ICMS 9/2008 e alterações, Guia Prático EFD-ICMS/IPI (alterações de leiaute 2012, julho), C100 campo 13 a partir de 01/07/2012: 0 à vista, 1 a prazo, 2 outros"},
    // 1 from the day a transfer between establishments of the same owner ceased to be a taxable event.
    {"BR", "transferencia-sem-fato-gerador", {}, 0, "Lei Complementar 87/1996, art. 12, I: a saída para outro estabelecimento do mesmo titular é fato gerador"},
    {"BR", "transferencia-sem-fato-gerador", {2024, 1, 1}, 1, "Lei Complementar 204/2023 (Lei Complementar 87/1996, art. 12, § 4º), a partir de 01/01/2024 (STF, ADC 49): não ocorre fato gerador na saída para outro estabelecimento do mesmo titular; entre estados o crédito vai destacado (Convênio ICMS 178/2023)"},
    // The added-value margin of the substitution on mobile phones (NCM 8517.13.00, 8517.14.31).
    {"BR", "mva-celular", {}, 9, "Convênio ICMS 135/2006, cláusula segunda, § 1º: margem de valor agregado de 9 % dos aparelhos celulares"},
    {"BR", "partilha-destino", {2016, 1, 1}, 40, "Emenda Constitucional 87/2015, ADCT art. 99, II, em 2016"},
    {"BR", "partilha-destino", {2017, 1, 1}, 60, "Emenda Constitucional 87/2015, ADCT art. 99, III, em 2017"},
    {"BR", "partilha-destino", {2018, 1, 1}, 80, "Emenda Constitucional 87/2015, ADCT art. 99, IV, em 2018"},
    {"BR", "partilha-destino", {2019, 1, 1}, 100, "Emenda Constitucional 87/2015, ADCT art. 99 e art. 155, § 2º, VIII, a partir de 2019"},
    {"AC", "geral", {}, 17, "Lei Complementar 55/1997 (AC), art. 18, I"},
    {"AC", "geral", {2023, 4, 1}, 19, "Lei Complementar 422/2022 (AC), efeitos a partir de 01/04/2023"},
    {"AL", "geral", {}, 17, "Lei 5.900/1996 (AL)"},
    {"AL", "geral", {2023, 4, 1}, 19, "Lei 8.779/2022 (AL), efeitos a partir de 01/04/2023"},
    {"AL", "geral", {2026, 4, 1}, 20.5, "Lei 9.776/2025 (AL), de 22/12/2025, art. 1º (Lei 5.900/1996, art. 17, I, b), efeitos a partir de 01/04/2026"},
    {"AL", "fcp", {2016, 1, 1}, 1, "Lei 6.558/2004 (AL), art. 2º-A (adicional de 1 % ao FECOEP sobre as mercadorias fora da lista do art. 2º, I, incluído pela Lei 7.767/2015, efeitos a partir de 01/01/2016)"},
    {"AM", "geral", {}, 17, "Lei Complementar 19/1997 (AM), art. 12, I"},
    {"AM", "geral", {2016, 1, 6}, 18, "Lei Complementar 19/1997 (AM), art. 12, I, e RICMS/AM (Decreto 20.686/1999), art. 12, I, c, na redação do Decreto 36.593/2015, efeitos a partir de 06/01/2016"},
    {"AM", "geral", {2023, 3, 29}, 20, "Lei Complementar 242/2022 (AM), efeitos a partir de 29/03/2023"},
    {"AP", "geral", {}, 18, "Lei 400/1997 (AP)"},
    {"BA", "geral", {}, 17, "Lei 7.014/1996 (BA), art. 15, I"},
    {"BA", "geral", {2016, 3, 10}, 18, "Lei 13.461/2015 (BA), de 10/12/2015 (Lei 7.014/1996, art. 15, I), efeitos a partir de 10/03/2016"},
    {"BA", "geral", {2023, 3, 22}, 19, "Lei 14.527/2022 (BA), efeitos a partir de 22/03/2023"},
    {"BA", "geral", {2024, 2, 7}, 20.5, "Lei 14.629/2023 (BA), efeitos a partir de 07/02/2024"},
    // The buyer's own difference of rates on what it brings from another state for its use, consumption or
    // fixed assets: 0 on the operation's value (the origin's base), 1 on the base grossed up by the internal
    // rate less the origin's ICMS.
    {"BA", "difal-adquirente", {}, 0, "Lei 7.014/1996 (BA), art. 4º, XV, e art. 17, XI, na redação original: o valor da operação na origem, e o imposto a pagar, a diferença entre a alíquota interna e a interestadual"},
    {"BA", "difal-adquirente", {2016, 1, 1}, 1, "Lei 7.014/1996 (BA), art. 4º, XV, e art. 17, XI e § 1º, I, na redação da Lei 13.373/2015 (DOE de 22/09/2015), efeitos a partir de 01/01/2016: o valor da operação no estado de destino, com o montante do próprio imposto (\"por dentro\"), e o imposto a pagar, o da alíquota interna menos o da origem; RICMS/BA (Decreto 13.780/2012), art. 305, § 4º, III, a: débito da apuração do mês"},
    {"BA", "fcp-lista", {}, 2, "Lei 7.014/1996 (BA), art. 16-A, acrescentado pela Lei 7.988/2001, na redação da Lei 13.461/2015: dois pontos ao Fundo Estadual de Combate e Erradicação da Pobreza sobre os produtos e serviços dos incisos II, IV, V e VII do art. 16 (bebidas alcoólicas, fumo e os demais que listam) e, pelo parágrafo único, I, sobre o álcool hidratado combustível, cosméticos, isotônicos, energéticos, refrigerantes, cervejas e chopes"},
    // The rates of goods by kind, apart from the general rate: the product's registry names its rule by the
    // rate's printer code ("2500").
    {"BA", "mercadoria-16-ii", {}, 25, "Lei 7.014/1996 (BA), art. 16, II: 25 % nas operações com os produtos que lista, entre eles (b) as bebidas alcoólicas, exceto cervejas, chopes e aguardentes simples (rum e tafiá, NCM 2208.40.00, entre elas), mais os dois pontos do art. 16-A"},
    {"BA", "mercadoria-16-vii", {2016, 3, 10}, 28, "Lei 13.461/2015 (BA), de 10/12/2015 (Lei 7.014/1996, art. 16, VII; Despacho CONFAZ 250/2015): 28 % nas operações com cigarros, cigarrilhas, charutos e fumos industrializados, efeitos a partir de 10/03/2016, mais os dois pontos do art. 16-A"},
    {"BA", "reduzida", {}, 12, "RICMS/BA (Decreto 13.780/2012), art. 266, XIII: carga de 12 % dos itens de informática, telecomunicação e automação"},
    {"BA", "credito-fixo-informatica", {}, 5, "Decreto 4.316/1995 (BA): crédito de 5 % da base de cálculo nas saídas internas dos produtos de informática beneficiados"},
    {"BA", "credito-fixo-informatica", {2008, 8, 30}, -1, "Decreto 4.316/1995 (BA), a partir de 30/08/2008: o crédito é o imposto do item, também nas saídas interestaduais"},
    {"CE", "geral", {}, 18, "Lei 12.670/1996 (CE), art. 44, I"},
    {"CE", "geral", {2024, 1, 1}, 20, "Lei 18.305/2023 (CE), efeitos a partir de 01/01/2024"},
    {"CE", "lista", {}, 7, "RICMS/CE (Decreto 24.569/1997), art. 41, I: base reduzida em 61,11 %, carga de 7 % dos produtos de informática e automação"},
    {"CE", "lista", {2024, 1, 1}, 7, "Lei 18.665/2023 (CE), art. 61, I, z: base reduzida em 65 % sobre a alíquota de 20 %, carga de 7 % dos produtos de informática a partir de 01/01/2024 (Lei 18.305/2023, art. 5º)"},
    {"CE", "fator-difal", {}, 0.3889, "RICMS/CE (Decreto 24.569/1997), art. 41, I: a base reduzida a 38,89 % (7 % sobre 18 %) também na base do DIFAL"},
    {"CE", "fator-difal", {2024, 1, 1}, 0.35, "Lei 18.665/2023 (CE), art. 61, I, z: a base reduzida a 35 % (7 % sobre 20 %) também na base do DIFAL, a partir de 01/01/2024 (Lei 18.305/2023, art. 5º)"},
    {"DF", "geral", {}, 17, "Lei 1.254/1996 (DF), art. 18, II, c"},
    {"DF", "geral", {2016, 1, 1}, 18, "Lei 5.548/2015 (DF), arts. 1º e 4º, II (Lei 1.254/1996, art. 18, II, c), efeitos a partir de 01/01/2016"},
    {"DF", "geral", {2024, 1, 22}, 20, "Lei 7.326/2023 (DF), efeitos a partir de 22/01/2024 (Ato Declaratório Interpretativo SUREC 1/2024)"},
    {"DF", "lista", {}, 12, "Lei 1.254/1996 (DF), art. 18, II, d, 8: 12 % dos produtos da indústria de informática e automação (Declaração COTRI/SEFAZ-DF 11/2021; lista do Anexo VI do RICMS/DF, Decreto 18.955/1997)"},
    {"ES", "geral", {}, 17, "Lei 7.000/2001 (ES), art. 20, II"},
    {"GO", "geral", {}, 17, "Lei 11.651/1991 (GO), art. 27, I"},
    {"GO", "geral", {2024, 4, 1}, 19, "Lei 22.460/2023 (GO), efeitos a partir de 01/04/2024"},
    {"GO", "lista", {}, 7, "RCTE/GO (Decreto 4.852/1997), Anexo IX, art. 8º, XIII: carga de 7 % dos produtos de informática, telecomunicação ou automação do Apêndice IV"},
    {"MA", "geral", {}, 18, "Lei 7.799/2002 (MA), art. 23, I"},
    {"MA", "geral", {2023, 4, 1}, 20, "Lei 11.867/2022 (MA), efeitos a partir de 01/04/2023"},
    {"MA", "geral", {2024, 2, 19}, 22, "Lei 12.120/2023 (MA), efeitos a partir de 19/02/2024"},
    {"MA", "geral", {2025, 2, 23}, 23, "Lei 12.426/2024 (MA), efeitos a partir de 23/02/2025"},
    {"MA", "lista", {}, 12, "Lei 7.799/2002 (MA), art. 23: 12 % dos produtos de informática"},
    {"MG", "geral", {}, 18, "Lei 6.763/1975 (MG), art. 12, I, e"},
    {"MG", "lista-ppb", {}, 7, "RICMS/MG (Decreto 43.080/2002), Anexo IV: carga de 7 % dos produtos de informática fabricados conforme o PPB"},
    {"MS", "geral", {}, 17, "Lei 1.810/1997 (MS), art. 41, I"},
    {"MT", "geral", {}, 17, "Lei 7.098/1998 (MT), art. 14, I"},
    {"PA", "geral", {}, 17, "Lei 5.530/1989 (PA)"},
    {"PA", "geral", {2023, 3, 16}, 19, "Lei 9.755/2022 (PA), efeitos a partir de 16/03/2023"},
    {"PB", "geral", {}, 17, "Lei 6.379/1996 (PB), art. 11, I, até 31/12/2015"},
    {"PB", "geral", {2016, 1, 1}, 18, "Lei 10.507/2015 (PB), de 18/09/2015 (Lei 6.379/1996, art. 11, I; RICMS/PB, art. 13, IV, na redação do Decreto 36.213/2015), efeitos a partir de 01/01/2016"},
    {"PB", "geral", {2024, 1, 1}, 20, "Lei 12.788/2023 (PB), efeitos a partir de 01/01/2024"},
    {"PB", "lista", {}, 7, "RICMS/PB (Decreto 18.930/1997): carga de 7 % dos produtos de informática"},
    {"PE", "geral", {}, 17, "Lei 10.259/1989 (PE), art. 23, VI, até 31/12/2015"},
    {"PE", "geral", {2016, 1, 1}, 18, "Lei 10.259/1989 (PE), art. 23-B, VII, a, a partir de 01/01/2016 (Lei 15.675/2015, art. 1º); Lei 15.730/2016, art. 15, I"},
    {"PE", "geral", {2024, 1, 1}, 20.5, "Lei 18.305/2023 (PE), efeitos a partir de 01/01/2024"},
    {"PE", "lista-7", {}, 7.41, "Lei 11.283/1995 (PE) e Decreto 14.876/1991 (PE), Anexo 42-B: produtos de informática de alíquota reduzida"},
    {"PE", "lista-12", {}, 12.7, "Decreto 14.876/1991 (PE), art. 25: demais produtos de informática de alíquota reduzida"},
    {"PI", "geral", {}, 18, "Lei 4.257/1989 (PI), art. 23, I"},
    {"PI", "geral", {2023, 3, 8}, 21, "Lei Complementar 269/2022 (PI), efeitos a partir de 08/03/2023"},
    {"PI", "geral", {2025, 4, 1}, 22.5, "Lei 8.558/2024 (PI), efeitos a partir de 01/04/2025"},
    {"PI", "lista", {}, 12, "Lei 4.257/1989 (PI), art. 23: 12 % dos produtos de informática"},
    {"PR", "geral", {}, 18, "Lei 11.580/1996 (PR), art. 14, VI"},
    {"PR", "geral", {2023, 3, 13}, 19, "Lei 21.308/2022 (PR), efeitos a partir de 13/03/2023"},
    {"PR", "geral", {2024, 3, 18}, 19.5, "Lei 21.850/2023 (PR), republicada no DOE de 19/12/2023; Decreto 5.143/2024, efeitos a partir de 18/03/2024"},
    {"RJ", "geral", {}, 18, "Lei 2.657/1996 (RJ), art. 14, VI"},
    {"RJ", "geral", {2024, 3, 20}, 20, "Lei 10.253/2023 (RJ), publicada em 21/12/2023, efeitos a partir de 20/03/2024"},
    {"RJ", "fcp", {}, 1, "Lei 4.056/2002 (RJ), adicional de 1 ponto ao FECP desde 09/01/2003"},
    {"RJ", "fcp", {2016, 3, 28}, 2, "Lei Complementar 167/2015 (RJ), FECP de 2 pontos a partir de 28/03/2016 (Resolução SEFAZ 987/2016); Lei Complementar 210/2023"},
    {"RJ", "ppb", {}, 7, "Lei 4.531/2005 (RJ): 7 % dos produtos de informática fabricados conforme o PPB"},
    {"RN", "geral", {}, 18, "Lei 6.968/1996 (RN), art. 27, I"},
    {"RN", "geral", {2023, 4, 1}, 20, "Lei 11.314/2022 (RN), de 01/04/2023 a 31/12/2023"},
    {"RN", "geral", {2024, 1, 1}, 18, "Lei 6.968/1996 (RN), art. 27, I, findo o prazo da Lei 11.314/2022 em 31/12/2023"},
    {"RN", "geral", {2025, 3, 20}, 20, "Lei 11.999/2024 (RN), efeitos a partir de 20/03/2025"},
    {"RO", "geral", {}, 17, "Lei 688/1996 (RO), art. 27, I, c"},
    {"RO", "geral", {2016, 3, 20}, 17.5, "Lei 3.699/2015 (RO), de 22/12/2015 (Lei 688/1996, art. 27, I, c), efeitos a partir de 20/03/2016 (Despacho CONFAZ 5/2016)"},
    {"RO", "geral", {2024, 1, 12}, 19.5, "Lei 5.629/2023 e Lei 5.634/2023 (RO), efeitos a partir de 12/01/2024 (Decreto 29.048/2024)"},
    {"RR", "geral", {}, 17, "Lei 59/1993 (RR)"},
    {"RR", "geral", {2023, 3, 30}, 20, "Lei 1.767/2022 (RR), efeitos a partir de 30/03/2023"},
    {"RS", "geral", {}, 17, "Lei 8.820/1989 (RS), art. 27, X"},
    {"RS", "geral", {2016, 1, 1}, 18, "Lei 14.743/2015 (RS), de 01/01/2016, prorrogada até 31/12/2020 pela Lei 15.238/2018"},
    {"RS", "geral", {2021, 1, 1}, 17.5, "Lei 15.576/2020 (RS), de 01/01/2021 a 31/12/2021"},
    {"RS", "geral", {2022, 1, 1}, 17, "Lei 8.820/1989 (RS), art. 27, X, findo o prazo da Lei 15.576/2020 em 31/12/2021"},
    {"SC", "geral", {}, 17, "Lei 10.297/1996 (SC), art. 19, I"},
    {"SC", "lista", {}, 12, "Lei 10.297/1996 (SC), art. 19, III: 12 % dos produtos de informática"},
    {"SE", "geral", {}, 17, "Lei 3.796/1996 (SE), art. 18, I"},
    {"SE", "geral", {2015, 12, 22}, 18, "Lei 8.040/2015 (SE), efeitos a partir de 22/12/2015"},
    {"SE", "geral", {2023, 3, 20}, 22, "Lei 9.120/2022 (SE), efeitos a partir de 20/03/2023"},
    {"SE", "geral", {2023, 4, 1}, 19, "Lei 9.176/2023 (SE), de 31/03/2023, art. 2º, I: a alíquota do art. 18, I, j, da Lei 3.796/1996 a partir de 01/04/2023"},
    {"SE", "fcp", {2023, 5, 1}, 1, "Lei 4.731/2002 (SE), art. 2º-A, acrescentado pela Lei 9.177/2023, de 31/03/2023: adicional de 1 % ao Fundo Estadual de Combate e Erradicação da Pobreza sobre as mercadorias fora da lista do art. 2º (§ 2º, na redação da lei do DOE de 27/12/2023: nas operações do § 1º do art. 2º e do art. 2º-B); RICMS/SE (Decreto 21.400/2002), art. 40-B (Decreto 295/2023), hoje art. 40-D (Decreto 354/2023), efeitos a partir de 01/05/2023"},
    {"SE", "fcp-lista", {}, 2, "Lei 4.731/2002 (SE), art. 2º: dois pontos ao Fundo Estadual de Combate e Erradicação da Pobreza sobre os produtos e serviços do § 2º (bebidas alcoólicas, fumo, joias, perfumes, armas, embarcações de recreio e outros); RICMS/SE, art. 40-A, hoje art. 40-C (Decreto 354/2023)"},
    {"SE", "mva-antecipacao-parcial", {2020, 9, 4}, 10, "Lei 3.796/1996 (SE), art. 42, I, na redação da Lei 8.739/2020, de 03/09/2020 (DOE de 04/09/2020): a base da antecipação parcial (art. 17-A, a base do ICMS da operação de origem) acrescida de 10 % de margem, contribuinte apto"},
    {"SE", "reduzida", {}, 7, "RICMS/SE (Decreto 21.400/2002): carga de 7 % dos itens de informática"},
    {"SE", "reduzida", {2020, 1, 1}, 12, "RICMS/SE (Decreto 21.400/2002): carga de 12 % dos itens de informática a partir de 01/01/2020"},
    {"SP", "geral", {}, 18, "Lei 6.374/1989 (SP), art. 34"},
    {"SP", "lista", {}, 12, "RICMS/SP (Decreto 45.490/2000), art. 54, V, e Resolução SF 31/2008, Anexo Único: 12 % dos produtos da indústria de processamento eletrônico de dados"},
    {"SP", "ppb", {}, 12, "RICMS/SP (Decreto 45.490/2000), art. 54: 12 % dos produtos de informática fabricados conforme o PPB"},
    {"SP", "85423190", {2022, 4, 26}, 13.3, "RICMS/SP (Decreto 45.490/2000), Anexo II: carga de 13,3 % dos circuitos integrados 8542.31.90 a partir de 26/04/2022"},
    {"SP", "85423190", {2023, 1, 16}, -1, "RICMS/SP (Decreto 45.490/2000), Anexo II: carga de 13,3 % até 15/01/2023"},
    {"TO", "geral", {}, 18, "Lei 1.287/2001 (TO), art. 27, I"},
    {"TO", "geral", {2024, 1, 1}, 20, "Lei 4.141/2023 (TO), conversão da Medida Provisória 33/2022, art. 2º com a interpretação conforme do STF na ADI 7375 (DJe 16/10/2023): a alíquota de 20 % só a partir de 01/01/2024"},
};
// clang-format on

} // namespace

std::span<const LinhaTabelaAliquotas> TabelaAliquotasIcms() {
    return Linhas;
}
