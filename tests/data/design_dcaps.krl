#Kelvora Restriction Enzymes list
#Version: 2.1.1
#Suppliers:B=Thermo Fisher Scientific;C=Minotech Biotechnology;E=Agilent Technologies;I=SibEnzyme Ltd;J=Nippon Gene Co;K=Takara Bio Inc;M=Roche Applied Science;N=New England Biolabs;O=Toyobo Biochemicals;Q=Molecular Biology Resources ;R=Promega Corporation;S=Sigma Chemical Corporation;V=Vivantis Technologies;X=EURx Ltd;Y=SinaClon BioScience Co;
#Name	Isoschizomers	Recognition sequence	Suppliers	In stock	Use it	dCAPS validated
AfiI	Bsc4I,BseLI,BsiYI,BslI	CCNNNNN^NNGG	V	False	True	False
Ama87I	AvaI,BmeT110I,BsiHKCI,BsoBI,Eco88I,Nli3877I	C^YCGRG	IV	False	True	False
AsuHPI	HphI,SspD5I	GGTGA(8/7)	IV	False	True	False
AvaI	Ama87I,BmeT110I,BsiHKCI,BsoBI,Eco88I,Nli3877I	C^YCGRG	JNQX	False	False	False
BsaJI	BseDI,BssECI,SecI	C^CNNGG	N	False	True	False
EcoRI		G^AATTC	BCIJKMNOQRSVXY	False	True	False
HphI	AsuHPI,SspD5I	GGTGA(8/7)	BN	False	True	False
MaeIII		^GTNAC	MS	False	True	False
MspJI		CNNR(9/13)	N	False	True	False
