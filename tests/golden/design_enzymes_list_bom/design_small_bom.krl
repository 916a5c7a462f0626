#Kelvora Restriction Enzymes list
#Version: 2.1.1
#Suppliers:B=Thermo Fisher Scientific;N=New England Biolabs;
#Name	Isoschizomers	Recognition sequence	Suppliers	In stock	Use it	dCAPS validated
EcoRI	FunII	G^AATTC	BN	True	True	False
BsaJI		C^CNNGG	N	False	False	True
